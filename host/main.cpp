// lumo: a command-line stand-in for the charting terminal. It links only libLumoCore.so and
// speaks to it only through LumoCore.h, converting between the user's UTF-8 and the library's
// GBK at its edge.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "LumoCore.h"
#include "Options.h"
#include "StandardStreams.h"
#include "StoreOptions.h"

namespace {

// Turns the command line into one command call and its exit status. Dispatch settles the first
// word itself, then CLI11 parses the words into the option structs, leftover words are refused,
// and the chosen command runs. UsageOf, Chosen and CommandPath walk CLI11's tree of commands, so
// that an error and its usage text speak of the innermost command reached. They go by the names
// Dispatch declares, which must therefore agree with the words compared here.
const char kFunctionsUsage[] =
    "  lumo functions [NAME]       the built-ins: argument counts, category, result, drawing type\n";
const char kVersionUsage[] = "  lumo version | lumo --version [--db STORE]\n";
const char kExitNote[] =
    "exit status: 0 success, 1 a formula or store failure, 2 a usage, input or output error\n";

std::string WholeUsage() {
  return std::string("usage:\n") + lumo_host::kRunUsage + lumo_host::kCheckUsage +
         lumo_host::StoreVerbUsage("") + kFunctionsUsage + kVersionUsage + "  lumo help\n" + kExitNote;
}

// The usage of the command `app` stands for (a subcommand of lumo or of lumo store).
std::string UsageOf(const CLI::App& app) {
  // A store verb is told by its parent before names are compared, so one named like a top-level
  // command would still get its store usage. The root and help match no name and get the whole
  // usage.
  const CLI::App* parent = app.get_parent();
  const std::string name = app.get_name();
  if (parent != nullptr && parent->get_name() == "store") {
    return "usage:\n" + lumo_host::StoreVerbUsage(name) + kExitNote;
  }
  if (name == "run") return std::string("usage:\n") + lumo_host::kRunUsage + kExitNote + lumo_host::kRunFileHelp;
  if (name == "check") return std::string("usage:\n") + lumo_host::kCheckUsage + kExitNote;
  if (name == "store") return "usage:\n" + lumo_host::StoreVerbUsage("") + kExitNote;
  if (name == "functions") return std::string("usage:\n") + kFunctionsUsage + kExitNote;
  if (name == "version") return std::string("usage:\n") + kVersionUsage + kExitNote;
  return WholeUsage();
}

// The innermost command chosen on the command line.
const CLI::App& Chosen(const CLI::App& app) {
  // Called without a filter, get_subcommands gives the commands parsed, not those declared: "lumo
  // store list" leads from lumo through store to list.
  const CLI::App* a = &app;
  while (!a->get_subcommands().empty()) a = a->get_subcommands().front();
  return *a;
}

std::string CommandPath(const CLI::App& app) {
  std::string path;
  // Climbs to the root, putting each name in front: "list", "store list", "lumo store list".
  for (const CLI::App* a = &app; a != nullptr; a = a->get_parent()) {
    path = a->get_name() + (path.empty() ? "" : " ") + path;
  }
  return path;
}

int UsageError(const CLI::App& app, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n%s", CommandPath(app).c_str(), message.c_str(), UsageOf(app).c_str());
  return 2;
}

// An option CLI11 did not know, or an argument no command takes, named for what it is.
bool ExtraArgument(const CLI::App& app, std::string& message) {
  // true also gathers the words left over in subcommands; just the first is reported, so "--foo=3
  // bar" gives "unknown option '--foo'".
  const std::vector<std::string> extras = app.remaining(true);
  if (extras.empty()) return false;
  const std::string& first = extras.front();
  if (Chosen(app).get_name() == "store" && first[0] != '-') {
    message = "unknown store command '" + first + "' (init, list, show, save, delete, import or export)";
  } else if (first.size() > 1 && first[0] == '-') {
    message = "unknown option '" + first.substr(0, first.find('=')) + "'";
  } else {
    message = "unexpected argument '" + first + "'";
  }
  return true;
}

// Dispatch refuses a first word missing from this list before CLI11 sees it, so a new command has
// to be added here as well as declared there.
bool KnownCommand(const std::string& word) {
  for (const char* c : {"run", "check", "store", "functions", "version", "help"}) {
    if (word == c) return true;
  }
  return false;
}

int Dispatch(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs(WholeUsage().c_str(), stderr);
    return 2;
  }
  if (args[0] == "--version") args[0] = "version";  // "lumo --version" is "lumo version"
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) args[0] = "help";
  if (!KnownCommand(args[0])) {
    // "-x" is called an option, a lone "-" a command.
    const bool option = args[0].size() > 1 && args[0][0] == '-';
    std::fprintf(stderr, "lumo: unknown %s '%s'\n%s", option ? "option" : "command", args[0].c_str(),
                 WholeUsage().c_str());
    return 2;
  }

  CLI::App app("", "lumo");
  // Exactly one command. Once it is found, a later word that spells another is an ordinary
  // argument: "lumo help run" leaves "run" over, and ExtraArgument refuses it.
  app.require_subcommand(1, 1);
  lumo_host::RunOptions run;
  lumo_host::RunWords runWords;
  // With allow_extras CLI11 keeps unknown words instead of throwing, which lets ExtraArgument word
  // the message.
  CLI::App* runApp = app.add_subcommand("run")->allow_extras();
  lumo_host::DeclareRunOptions(*runApp, run, runWords);
  lumo_host::CheckOptions check;
  CLI::App* checkApp = app.add_subcommand("check")->allow_extras();
  lumo_host::DeclareCheckOptions(*checkApp, check);
  lumo_host::StoreOptions store;
  lumo_host::StoreWords storeWords;
  CLI::App* storeApp = app.add_subcommand("store")->allow_extras();
  lumo_host::DeclareStoreOptions(*storeApp, store, storeWords);
  // The filter that accepts everything yields the declared verbs; nothing has been parsed yet.
  for (CLI::App* verb : storeApp->get_subcommands([](CLI::App*) { return true; })) verb->allow_extras();
  std::vector<std::string> functionNames;
  CLI::App* functionsApp = app.add_subcommand("functions")->allow_extras();
  functionsApp->add_option("NAME", functionNames);
  std::string versionDb;
  CLI::App* versionApp = app.add_subcommand("version")->allow_extras();
  versionApp->add_option("--db", versionDb);
  CLI::App* helpApp = app.add_subcommand("help")->allow_extras();

  std::vector<const char*> words = {argv[0]};
  // Built from args, not argv, to carry the rewritten first word. The pointers refer to strings in
  // args, which must not change until parse returns.
  for (const std::string& a : args) words.push_back(a.c_str());
  try {
    app.parse(static_cast<int>(words.size()), words.data());
  } catch (const CLI::CallForHelp&) {
    // CallForHelp is itself a ParseError, so it has to be caught first; otherwise help would end
    // as a usage error with status 2.
    std::fputs(UsageOf(Chosen(app)).c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    return UsageError(Chosen(app), e.what());
  }
  const CLI::App& chosen = Chosen(app);
  std::string message;
  if (ExtraArgument(app, message)) return UsageError(chosen, message);

  if (helpApp->parsed()) {
    std::fputs(WholeUsage().c_str(), stdout);
    return 0;
  }
  if (runApp->parsed()) {
    if (!lumo_host::FinishRunOptions(*runApp, runWords, run, message)) return UsageError(*runApp, message);
    return lumo_host::RunCommand(run);
  }
  if (checkApp->parsed()) {
    if (!lumo_host::FinishCheckOptions(*checkApp, check, message)) return UsageError(*checkApp, message);
    return lumo_host::CheckCommand(check);
  }
  if (storeApp->parsed()) {
    if (!lumo_host::FinishStoreOptions(*storeApp, storeWords, store, message)) return UsageError(chosen, message);
    return lumo_host::StoreCommand(store);
  }
  if (functionsApp->parsed()) {
    if (functionNames.size() > 1) return UsageError(*functionsApp, "give at most one NAME");
    return lumo_host::FunctionsCommand(functionNames);
  }
  // Version is the one command left here; a new command needs its own branch above, or it would
  // end up in this call.
  return lumo_host::VersionCommand(versionDb, versionApp->count("--db") > 0);
}

}  // namespace

int main(int argc, char** argv) {
  return lumo_host::ExitStatusAfterOutput(Dispatch(argc, argv));
}
