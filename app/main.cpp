#include "morvaline_version.h"
#include "runtime/forms.h"
#include "wizard/fmorvaline.h"

#include <cstdio>
#include <cstring>

namespace {

#ifndef _WIN32
// The program reads no command line, but on a terminal it answers the two questions
// every program is asked, before anything wants a display. The Windows program has no
// console to answer on.
constexpr char kHelp[] = "Usage: morvaline [--help | --version]\n"
                         "Morvaline is a small desktop amusement with a French interface, dressed as an\n"
                         "installation wizard: once its questions are answered, penguins and loukoums take\n"
                         "over the screen. It needs an X display, and it ignores any other argument.\n"
                         "To stop it, double-click \"Arrêter ça !\" in the small window at the top left of\n"
                         "the screen, or run: pkill -x -u \"$(id -u)\" morvaline\n"
                         "The manual: man 6 morvaline\n";
constexpr char kVersion[] = "Morvaline " MORVALINE_VERSION "\n";

// The text asked for by the first --help or --version, or null to start the program.
const char* answerAsked(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help"))
            return kHelp;
        if (!std::strcmp(argv[i], "--version"))
            return kVersion;
    }
    return nullptr;
}
#endif

}

int main(int argc, char** argv)
{
#ifndef _WIN32
    if (const char* answer = answerAsked(argc, argv)) {
        if (std::fputs(answer, stdout) >= 0 && std::fflush(stdout) == 0)
            return 0;
        std::perror("Morvaline cannot write on standard output");
        return 1;
    }
#endif
    return rt::Run<FMorvaline>(argc, argv);
}
