// velart: the engine from the command line. Converts documents, prints their tree, renders them.
#include "Dump.h"
#include "Edit.h"
#include "LoadDocument.h"
#include "Render.h"

#include "VelaBase/Panel.h"
#include "Velart.h"
#include "platform/SysUtils.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "Usage: velart COMMAND [OPTIONS] FILE...\n"
    "\n"
    "Commands:\n"
    "  convert [--binary] IN OUT  load the document IN and save the whole of it to OUT, in text\n"
    "                             form (--binary: in binary form)\n"
    "  dump IN                    print the document tree of IN, one control a line: indentation,\n"
    "                             class, name, ID, then Name=value for every property the document\n"
    "                             stores, in the document's order\n"
    "  render IN OUT [--format png|svg|pdf] [--scale PERCENT] [--size WxH] [--page N]\n"
    "                             paint IN as the window shows it at the scale (default 100),\n"
    "                             without frame, grid or marks, into OUT: a PNG picture, an SVG\n"
    "                             or a PDF, the form taken from OUT's extension unless --format\n"
    "                             names it; a PNG or an SVG shows the active scheme (--page N:\n"
    "                             the Nth), a PDF has a page for each scheme (--page N: only the\n"
    "                             Nth); the page is the document's size unless --size gives\n"
    "                             another; OUT is never IN\n"
    "  --help                     show this text\n"
    "\n"
    "Exit status: 0 on success, 1 when a document fails to load or save (the reason goes to\n"
    "standard error and OUT is left as it was), 2 on a usage error.\n";

// Returns the usage status itself, so a caller can report and leave in one return statement. The
// text is printed before the call ends, which is why callers may pass the c_str() of a temporary
// string.
int Usage(const char* problem)
{
    std::fprintf(stderr, "velart: %s\n%s", problem, kUsage);
    return 2;
}

// Options and file names may come in any order, since files are collected by position among
// themselves. A lone "-" is taken as a file name, because only longer arguments starting with a
// dash count as options.
int Convert(const std::vector<std::string>& args)
{
    bool binary = false;
    std::vector<std::string> files;
    for (const std::string& a : args) {
        if (a == "--binary")
            binary = true;
        else if (a.size() > 1 && a[0] == '-')
            return Usage(("unknown option " + a).c_str());
        else
            files.push_back(a);
    }
    if (files.size() != 2)
        return Usage("convert needs IN and OUT");
    TVelaPanel panel;
    if (!LoadDocument(panel, files[0]))
        return 1;
    // Set after the load, so that the option decides the output form whatever the field held by
    // then.
    panel.SaveAsBinary = binary;
    return SaveDocument(panel, files[1]) ? 0 : 1;
}

int Dump(const std::vector<std::string>& args)
{
    if (args.size() != 1 || (args[0].size() > 1 && args[0][0] == '-'))
        return Usage("dump needs one file");
    TVelaPanel panel;
    if (!LoadDocument(panel, args[0]))
        return 1;
    DumpDocument(panel, std::cout);
    // Flushed before the stream is tested: a write error may surface only when buffered text goes
    // out, and it must turn the status into 1.
    std::cout.flush();
    return std::cout ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // Comes before the dispatch, so the setup has run by the time a command constructs its panel.
    InitializeVelart();
    if (argc < 2)
        return Usage("no command");
    std::string command = argv[1];
    // The check on argc above keeps argv + 2 within the array; with a command and nothing else the
    // range is empty.
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Looks at every argument before a command runs, so --help wins even where an option's value
    // would stand, as in "render a.x --format --help", and no document is loaded.
    for (const std::string& a : args)
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    if (command == "convert")
        return Convert(args);
    if (command == "dump")
        return Dump(args);
    if (command == "render")
        return RenderCommand(args);
    if (command == "edit")
        return EditCommand(args);
    return Usage(("unknown command " + command).c_str());
}
