/*
 * Runs the command line tool: the first argument picks a command, the rest is parsed with that
 * command's options, and the status of its Run becomes the exit status. The output object is made
 * before anything can fail and is handed on to the command, so early failures and those of the
 * work are reported through the same object. A new command needs an entry in Commands() and its
 * own lines in the help text.
 */
#include "cli/CliMain.h"

#include "cli/CCliOutput.h"
#include "cli/CDiffCommand.h"
#include "cli/CIdentitiesCommand.h"
#include "cli/CInspectCommand.h"
#include "cli/CPackageCommand.h"
#include "cli/CProfileCommand.h"
#include "cli/CSettingsCommand.h"
#include "cli/CliSupport.h"
#include "platform/Interruption.h"
#include "platform/LogCategories.h"
#include "platform/SourceDateEpoch.h"
#include "platform/ToolVersion.h"

#include <memory>
#include <vector>

namespace {

// Printed as it stands for --help. Nothing ties it to the options or to the commands' own Help()
// texts, so a change there has to be carried over here by hand.
const QString kHelp = QStringLiteral(
    "usage: orvex-customize package    --settings FILE [--edition editor|reader] [--save-settings FILE]\n"
    "                                  [--sign NAME|SHA1] [--pkginfo FILE] [--progress] [--json] IN.pkg OUT.pkg|-\n"
    "       orvex-customize profile    --settings FILE [--edition editor|reader] [--identifier ID] [--uuid UUID]\n"
    "                                  [--organization TEXT] [--description TEXT] [--scope System|User]\n"
    "                                  [--removal-disallowed] [--sign NAME|SHA1] [--json] OUT.mobileconfig|-\n"
    "       orvex-customize settings   --from FILE [--edition editor|reader] [--json] OUT.xml|-\n"
    "       orvex-customize inspect    [--json] FILE\n"
    "       orvex-customize diff       [--json] A B\n"
    "       orvex-customize identities [--json]\n"
    "       orvex-customize --help | --version | COMMAND --help\n"
    "\n"
    "Customizes the deployment of Orvex PDF Editor and Orvex PDF Reader without the window:\n"
    "  package     builds a customized installer package, as Save does in package mode\n"
    "  profile     writes a configuration profile, as Save does in profile mode\n"
    "  settings    converts a customized package, profile or settings file into a settings file (ProfStore.xml)\n"
    "  inspect     tells what a package, profile or settings file is and which settings it carries\n"
    "  diff        prints the settings that differ between two packages, profiles or settings files\n"
    "  identities  lists the signing identities with their SHA-1, status and expiry\n"
    "\n"
    "Every command also takes --quiet (print only errors), --verbose (print the engine's log), --strict\n"
    "(a warning is a failure, exit 2) and --json (one JSON object on standard output, for a failure too).\n"
    "Exit status: 0 success, 1 the work failed (a tool failed or was killed, a write failed), 2 a usage\n"
    "error or bad input (a file that is missing, unreadable, malformed or hostile, or of the wrong\n"
    "edition; an output that is not a regular file: a symbolic link, folder, pipe, socket or device),\n"
    "128 plus the signal when SIGINT, SIGTERM or SIGHUP stopped the work. A failure prints one line on\n"
    "standard error, with the reason, and leaves an existing output as it was.\n");

// Starts with a blank because it is appended to a finished message.
const QString kSeeHelp = QStringLiteral(" (see orvex-customize --help)");

// Makes one object of each command. The lookup takes the first whose Name() equals the argument,
// so the names have to differ.
std::vector<std::unique_ptr<CCliCommand>> Commands()
{
    std::vector<std::unique_ptr<CCliCommand>> commands;
    commands.push_back(std::make_unique<CPackageCommand>());
    commands.push_back(std::make_unique<CProfileCommand>());
    commands.push_back(std::make_unique<CSettingsCommand>());
    commands.push_back(std::make_unique<CInspectCommand>());
    commands.push_back(std::make_unique<CDiffCommand>());
    commands.push_back(std::make_unique<CIdentitiesCommand>());
    return commands;
}

} // namespace

int RunOrvexCustomize(const QStringList& qslArguments)
{
    // Comes first, so that a stop signal meets the handlers while the arguments are still being
    // read.
    InstallInterruptionHandlers();
    CCliOutput output;
    // Until the arguments are parsed, a --json among them asks for the error object.
    output.SetJson(qslArguments.contains(QStringLiteral("--json")));
    // Argument 0 is the program, so the command is argument 1. value() gives an empty string when
    // the list is too short, so a missing command and an empty one end in the same failure.
    const QString qsFirst = qslArguments.value(1);
    if (qsFirst.isEmpty())
        return Fail(output, kStatusBadInput, QString(), QStringLiteral("no command given") + kSeeHelp);
    // Only the first argument is tested here; a --help after a command name prints that command's
    // own text further down.
    if (qsFirst == QLatin1String("--help") || qsFirst == QLatin1String("-h")) {
        output.Print(kHelp);
        return kStatusSuccess;
    }
    if (qsFirst == QLatin1String("--version")) {
        output.Print(QStringLiteral("orvex-customize %1\n").arg(ToolVersion()));
        return kStatusSuccess;
    }

    const std::vector<std::unique_ptr<CCliCommand>> commands = Commands();
    const auto it = std::find_if(commands.cbegin(), commands.cend(),
                                 [&qsFirst](const std::unique_ptr<CCliCommand>& p) { return p->Name() == qsFirst; });
    if (it == commands.cend())
        return Fail(output, kStatusBadInput, QString(), QStringLiteral("unknown command %1").arg(qsFirst) + kSeeHelp);
    // A reference to an object that the vector above owns, so the vector has to live until Run has
    // returned.
    const CCliCommand& command = **it;

    QVector<CCommandLine::Option> options = command.Options();
    // The switches shared by all commands; none takes a value. Adding them here keeps the
    // commands' own lists to what is special to them.
    options << CCommandLine::Option{QStringLiteral("help"), false}
            << CCommandLine::Option{QStringLiteral("json"), false}
            << CCommandLine::Option{QStringLiteral("quiet"), false}
            << CCommandLine::Option{QStringLiteral("strict"), false}
            << CCommandLine::Option{QStringLiteral("verbose"), false};
    CCommandLine line;
    QString qsError;
    // mid(2) drops the program and the command name: of "orvex-customize settings --from A
    // OUT.xml", Parse gets --from, A and OUT.xml.
    if (!line.Parse(qslArguments.mid(2), options, &qsError))
        return Fail(output, kStatusBadInput, QString(),
                    qsError + QStringLiteral(" (see orvex-customize %1 --help)").arg(command.Name()));
    // Answered before Run, so the command's own demands do not stand in the way: settings --help
    // works although Run would refuse a line without --from.
    if (line.IsSet(QStringLiteral("help"))) {
        output.Print(command.Help());
        return kStatusSuccess;
    }

    output.Isolate(line.IsSet(QStringLiteral("verbose")));
    output.SetQuiet(line.IsSet(QStringLiteral("quiet")));
    // Replaces the first guess, which took a --json anywhere among the raw arguments for the
    // switch, with what parsing found. These settings are in place before the next check, so its
    // failure already follows them.
    output.SetJson(line.IsSet(QStringLiteral("json")));
    output.SetStrict(line.IsSet(QStringLiteral("strict")));
    qint64 nEpoch = -1;
    // The value itself is not needed here; reading it now makes a bad one end the run before the
    // command starts any work.
    if (!ReadSourceDateEpoch(&nEpoch, &qsError))
        return Fail(output, kStatusBadInput, QString(), qsError);
    // noquote keeps the debug stream from putting quotation marks around the strings.
    qCDebug(lcCli).noquote() << "orvex-customize" << ToolVersion() << "runs" << command.Name();
    const int nStatus = command.Run(line, output);
    qCDebug(lcCli).noquote() << command.Name() << "ended with exit status" << nStatus;
    return nStatus;
}
