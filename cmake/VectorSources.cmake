# pictoreel_vector_sources(TARGET x86/a_avx2.cpp x86/b_avx512vbmi.cpp ...)
# Kernel bodies for one instruction set each (and the _init files that pick them), compiled with that set's flags, chosen by the
# name's ending. They are built only where the processor family matches; their family's
# table picks them at run time, so the flags never reach code a lesser processor runs.
# GCC 12's AVX-512 intrinsics start from self-initialised "undefined" vectors, which the
# uninitialised-value warnings take for reads of unset values.
set(PICTOREEL_X86 OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(PICTOREEL_X86 ON)
endif()

function(pictoreel_vector_sources target)
  if(NOT PICTOREEL_X86)
    return()
  endif()
  set(avx512 -mavx512f -mavx512bw -mavx512vl -Wno-maybe-uninitialized -Wno-uninitialized)
  foreach(file ${ARGN})
    if(file MATCHES "_(sse2|init)\\.cpp$")
      set(flags "")
    elseif(file MATCHES "_avx2\\.cpp$")
      set(flags -mavx2)
    elseif(file MATCHES "_avx512vbmi\\.cpp$")
      set(flags ${avx512} -mavx512vbmi)
    elseif(file MATCHES "_avx512\\.cpp$")
      set(flags ${avx512})
    else()
      message(FATAL_ERROR "${file}: a vector source ends in _sse2, _avx2, _avx512 or _avx512vbmi")
    endif()
    target_sources(${target} PRIVATE ${file})
    set_source_files_properties(${file} PROPERTIES COMPILE_OPTIONS "${flags}")
  endforeach()
endfunction()
