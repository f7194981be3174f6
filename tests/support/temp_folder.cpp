/*
 * Creates a test's folder, or throws so no unusable object exists.
 */
#include "tests/support/temp_folder.h"

#include <stdexcept>

TempFolder::TempFolder()
{
    if (!dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}
