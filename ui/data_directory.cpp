#include "ui/data_directory.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace molvex {

namespace {

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    if (const passwd* account = ::getpwuid(::getuid());
        account != nullptr && account->pw_dir != nullptr && *account->pw_dir != '\0')
        return account->pw_dir;
    return "";
}

} // namespace

std::string defaultDataDirectory() {
    if (const char* configured = std::getenv("MOLVEX_DATA_DIR");
        configured != nullptr && *configured != '\0')
        return configured;
    std::string home = homeDirectory();
    if (home.empty())
        return ".";
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    const std::string documents = (home == "/" ? std::string() : home) + "/Documents";
    return isDirectory(documents) ? documents : home;
}

} // namespace molvex
