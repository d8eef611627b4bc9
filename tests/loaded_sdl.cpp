#include "loaded_sdl.hpp"

#include <filesystem>

#if defined(_WIN32)
#include <windows.h>

namespace {

// The SDL2 library that the facade loaded, as the process holds it; null before any load. It is
// found from an entry point that the program takes from the library as it is: SDL_Init and a few
// others are the program's own stand-ins on Windows.
HMODULE loadedSdl()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(sdl::api().SDL_GetError), &module);
    return module;
}

} // namespace

std::string loadedSdlFile()
{
    HMODULE module = loadedSdl();
    wchar_t name[MAX_PATH];
    const DWORD length = module ? GetModuleFileNameW(module, name, MAX_PATH) : 0;
    return std::filesystem::path(std::wstring(name, length)).string();
}

void* loadedSdlAddress(const char* name)
{
    HMODULE module = loadedSdl();
    if (!module)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(module, name));
}
#else
#include <dlfcn.h>

std::string loadedSdlFile()
{
    Dl_info info{};
    if (!sdl::api().SDL_GetError ||
        dladdr(reinterpret_cast<void*>(sdl::api().SDL_GetError), &info) == 0 || !info.dli_fname)
        return {};
    return info.dli_fname;
}

void* loadedSdlAddress(const char* name)
{
    const std::string file = loadedSdlFile();
    void* library = file.empty() ? nullptr : dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    void* address = dlsym(library, name);
    dlclose(library);
    return address;
}
#endif
