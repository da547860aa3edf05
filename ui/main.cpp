// Molvex: molecular-formula calculator for high-resolution mass spectrometry.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "molvex_qt_plugins.h"
#include "molvex_version.h"
#include "ui/callbacks.h"

namespace {

const char* programName(int argc, char** argv) {
    const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "molvex";
    if (const char* slash = std::strrchr(program, '/'))
        program = slash + 1;
    return *program != '\0' ? program : "molvex";
}

bool writeAndFlush(const char* text) {
    return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
}

const char kHelp[] =
    "Usage: molvex [QT-OPTIONS]\n"
    "Molecular-formula calculator for high-resolution mass spectrometry: type a\n"
    "measured m/z, a tolerance, a charge and a maximum DBE, pick elements, and get\n"
    "every elemental composition that fits, in a window.\n"
    "\n"
    "  -h, --help     show this text and exit\n"
    "  -v, --version  show the version and the licence and exit\n"
    "\n"
    "Qt's own options are taken too, such as -platform NAME, -style NAME and\n"
    "-reverse; QT_QPA_PLATFORM names the window system, as for every Qt program.\n"
    "MOLVEX_DATA_DIR is the folder where the element-table file dialogs open.\n"
    "\n"
    "molvex-search runs the same search on the command line: molvex-search --help.\n";

// ---------------------------------------------------------------------------
// The platform plugin Qt is asked for. A name that no installed plugin has
// makes Qt end the process from inside its start-up, with several lines and
// a core dump; here it is one line and the failed start's status instead.

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find(separator, begin);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > begin)
            parts.emplace_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return parts;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The value of Qt's option `name` (-name VALUE or --name VALUE), or null.
const char* qtOption(int argc, char** argv, const char* name) {
    const char* value = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] != nullptr && argv[i][0] == '-') {
            const char* option = argv[i] + (argv[i][1] == '-' ? 2 : 1);
            if (std::strcmp(option, name) == 0)
                value = argv[i + 1];
        }
    return value;
}

// The keys a platform plugin answers to, from the metadata Qt puts at the
// start of the plugin (a CBOR map in an ELF note): "Keys" and an array of
// short text strings. Read without loading the plugin.
std::vector<std::string> pluginKeys(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(64 * 1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    std::vector<std::string> keys;
    const std::size_t at = head.find("dKeys");
    if (at == std::string::npos || at + 6 > head.size())
        return keys;
    std::size_t p = at + 5;
    const auto array = static_cast<unsigned char>(head[p++]);
    const bool open = array == 0x9f;
    std::size_t count = open ? 64 : (array >= 0x80 && array < 0x98 ? array - 0x80u : 0);
    while (count-- > 0 && p < head.size()) {
        const auto text = static_cast<unsigned char>(head[p]);
        if (text < 0x60 || text >= 0x78)
            break;
        const std::size_t length = text - 0x60u;
        if (p + 1 + length > head.size())
            break;
        keys.push_back(head.substr(p + 1, length));
        p += 1 + length;
    }
    return keys;
}

// Every platform plugin installed where Qt looks for one: the folder given
// by -platformpluginpath or QT_QPA_PLATFORM_PLUGIN_PATH, platforms/ under
// every folder of QT_PLUGIN_PATH, under Qt's own plugin folder and beside
// the program.
std::vector<std::string> platformPluginKeys(int argc, char** argv) {
    std::vector<std::string> folders;
    if (const char* given = qtOption(argc, argv, "platformpluginpath"))
        folders.emplace_back(given);
    if (const char* given = std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH"))
        for (const std::string& folder : split(given, ':'))
            folders.push_back(folder);
    if (const char* paths = std::getenv("QT_PLUGIN_PATH"))
        for (const std::string& folder : split(paths, ':'))
            folders.push_back(folder + "/platforms");
    folders.push_back(std::string(molvex::QT_PLUGINS_DIR) + "/platforms");
    std::string self(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
    if (length > 0) {
        self.resize(static_cast<std::size_t>(length));
        folders.push_back(self.substr(0, self.rfind('/') + 1) + "platforms");
    }

    std::vector<std::string> keys;
    for (const std::string& folder : folders) {
        DIR* dir = opendir(folder.c_str());
        if (dir == nullptr)
            continue;
        while (const dirent* entry = readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name.size() > 3 && name.substr(name.size() - 3) == ".so")
                for (std::string& key : pluginKeys(folder + "/" + std::string(name)))
                    keys.push_back(std::move(key));
        }
        closedir(dir);
    }
    return keys;
}

// Whether the start can go on: false (with the message written) when the
// platform is named, plugins are found where Qt looks, and none of the names
// asked for is one Qt can start: not installed, or xcb with no display to
// reach (DISPLAY not set), where Qt would abort as well. QT_QPA_PLATFORM may
// list several names, with ';' between them, each perhaps followed by ':'
// and its arguments; Qt takes the first it can start. Where no plugin is
// found at all (a Qt installed elsewhere) Qt is left to decide.
bool platformPluginFound(int argc, char** argv) {
    const char* option = qtOption(argc, argv, "platform");
    const char* environment = std::getenv("QT_QPA_PLATFORM");
    const char* asked = option != nullptr ? option : environment;
    if (asked == nullptr || *asked == '\0')
        return true;
    std::vector<std::string> installed = platformPluginKeys(argc, argv);
    if (installed.empty())
        return true;
    const char* display = std::getenv("DISPLAY");
    bool xcbWithoutDisplay = false;
    for (const std::string& choice : split(asked, ';')) {
        const std::string name = choice.substr(0, choice.find(':'));
        for (const std::string& key : installed)
            if (sameName(name, key)) {
                if (!sameName(name, "xcb") || (display != nullptr && *display != '\0'))
                    return true;
                xcbWithoutDisplay = true;
            }
    }
    const char* program = programName(argc, argv);
    if (xcbWithoutDisplay) {
        std::fprintf(stderr, "%s: no display to open the windows on (DISPLAY is not set)\n",
                     program);
        return false;
    }
    std::sort(installed.begin(), installed.end());
    installed.erase(std::unique(installed.begin(), installed.end()), installed.end());
    std::string available;
    for (const std::string& key : installed)
        available += (available.empty() ? "" : ", ") + key;
    std::fprintf(stderr, "%s: no Qt platform plugin \"%s\" (%s); installed: %s\n", program, asked,
                 option != nullptr ? "-platform" : "QT_QPA_PLATFORM", available.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // Answered before the window system is started, so they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr)
            continue;
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("molvex %s\n", molvex::VERSION);
            return writeAndFlush(
                       "Copyright (c) 2026 The Molvex developers\n"
                       "MIT License: free to use, copy, change and share, with no warranty.\n")
                       ? 0
                       : 1;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return writeAndFlush(kHelp) ? 0 : 1;
    }
    if (!platformPluginFound(argc, argv))
        return -1;
    if (StartMolvex(argc, argv) < 0)
        return -1;
    RunUserInterface();
    EndMolvex();
    return 0;
}
