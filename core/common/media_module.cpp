#include "common/media_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "common/gif_exception.h"

namespace avuz {

namespace {

constexpr const char* kModuleFile = "libavuz_media.so";

// An installed program finds the module in lib/avuzidar beside its bin
// folder; one run from the build finds it where the build put it.
void* LoadModule(std::string& failure) {
  std::filesystem::path installed;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error)
    installed = program.parent_path().parent_path() / "lib" / "avuzidar" / kModuleFile;
  for (const std::filesystem::path& path : {installed, std::filesystem::path(AVUZ_MEDIA_MODULE_BUILT)}) {
    if (path.empty() || !std::filesystem::exists(path, error))
      continue;
    // Never closed: what it made may live until the program ends.
    if (void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
      return module;
    failure = ::dlerror();
    return nullptr;
  }
  failure = std::string(kModuleFile) + " was not found";
  return nullptr;
}

} // namespace

void* MediaModuleFunction(const char* name) {
  static std::once_flag once;
  static void* module = nullptr;
  static std::string failure;
  std::call_once(once, [] { module = LoadModule(failure); });
  if (!module)
    throw GIFException("The picture and video readers could not be loaded: " + failure);
  void* function = ::dlsym(module, name);
  if (!function)
    throw GIFException(std::string("The picture and video readers have no ") + name);
  return function;
}

} // namespace avuz
