#include "cli/avi_commands.h"

#include "imaging/error.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

AddEveryCommand loadAviCommands()
{
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed)
        throw pictoreel::Error("Unable to load the AVI commands: the program's folder is unknown");
    // Beside the program when built, in the library folder when installed; never a folder
    // that the environment or the working folder names.
    const std::filesystem::path built = program.parent_path();
    std::string reason;
    for (const std::filesystem::path &folder : {built, built / PICTOREEL_CLI_MODULE_DIR}) {
        const std::string file = (folder / PICTOREEL_CLI_MODULE).lexically_normal().string();
        if (void *module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))
            if (void *entry = dlsym(module, "pictoreelAddEveryCommand"))
                return reinterpret_cast<AddEveryCommand>(entry);
        reason = dlerror();
    }
    throw pictoreel::Error("Unable to load the AVI commands: " + reason);
}
