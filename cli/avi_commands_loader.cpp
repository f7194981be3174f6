#include "cli/avi_commands.h"

#include "imaging/error.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

AddEveryCommand loadAviCommands()
{
    // Only these two folders: never one that the environment or the working folder names.
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    std::string reason = "the program's folder is unknown";
    for (const std::filesystem::path &folder :
         {failed ? std::filesystem::path() : program.parent_path(),
          std::filesystem::path(PICTOREEL_CLI_MODULE_DIR)}) {
        if (folder.empty())
            continue;
        const std::string file = (folder / PICTOREEL_CLI_MODULE).string();
        if (void *module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            if (void *entry = dlsym(module, "pictoreelAddEveryCommand"))
                return reinterpret_cast<AddEveryCommand>(entry);
        }
        reason = dlerror();
    }
    throw pictoreel::Error("Unable to load the AVI commands: " + reason);
}
