/*
 * Locates the picture module next to the running executable, checks it, loads it and returns the
 * function table from its entry point. The library is never unloaded here, since the functions in
 * the table live inside it.
 */
#include "batch/picture_module_loader.h"

#include "batch/elf_file_check.h"
#include "common/message_text.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Korvane::batch {

const PictureModule& loadPictureModule()
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        throw std::runtime_error(
            fillMessage(translate("the picture module cannot be found: %1"), {error.message()}));
    // Beside the program in the build folder; in its library folder once installed.
    const fs::path folder = program.parent_path();
    const fs::path candidates[] = {folder / KORVANE_PICTURE_MODULE,
                                   folder / KORVANE_PICTURE_MODULE_FOLDER / KORVANE_PICTURE_MODULE};
    for (const fs::path& module : candidates) {
        if (!fs::exists(module, error))
            continue;
        // The first module found decides: if it is unfit, the error is reported and the second
        // folder is not tried.
        if (const std::string problem = sharedLibraryProblem(module); !problem.empty())
            throw std::runtime_error(fillMessage(translate("the picture module %1 cannot be loaded: %2"),
                                                 {module.string(), problem}));
        // RTLD_NOW resolves the functions at once, so a missing symbol gives a message here rather
        // than ending the process in the middle of painting.
        void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            throw std::runtime_error(
                fillMessage(translate("the picture module cannot be loaded: %1"), {::dlerror()}));
        using Entry = const PictureModule* (*)();
        const auto entry =
            reinterpret_cast<Entry>(::dlsym(handle, "korvane_batch_picture_module"));
        if (entry == nullptr)
            throw std::runtime_error(fillMessage(translate("the picture module %1 is not Korvane's: %2"),
                                                 {module.string(), ::dlerror()}));
        return *entry();
    }
    throw std::runtime_error(fillMessage(translate("the picture module %1 is missing"),
                                         {candidates[1].lexically_normal().string()}));
}

} // namespace Korvane::batch
