/*
 * Compares the settings of two files and reports the differences as text or JSON. Run() reads both
 * files into sources, holds them to one edition, describes each as a SettingsSide and has
 * CSettingsDiff compare the two. The sides only point into sources, so that vector must stay alive
 * and unresized until the comparison is done.
 */
#include "cli/CDiffCommand.h"

#include "cli/CSettingsDiff.h"
#include "cli/CSettingsSource.h"
#include "cli/CliSupport.h"

#include <QFileInfo>
#include <QJsonArray>

QString CDiffCommand::Name() const
{
    return QStringLiteral("diff");
}

QString CDiffCommand::Help() const
{
    return QStringLiteral(
        "usage: orvex-customize diff [--json] A B\n"
        "\n"
        "Prints the settings that differ between A and B, one line each, grouped by page in the window's\n"
        "order: preferences and their values, login domains and their mode, plugins on or off, ribbon\n"
        "items shown or hidden, the Quick Access Toolbar's commands and their places, the default viewer\n"
        "(when both carry installation options) and, for two profiles, identifier, UUID, organization and\n"
        "description. A and B are each a package (customized: the settings it carries; the vendor's: the\n"
        "settings a customization starts from), a configuration profile or a settings file, of one edition.\n"
        "Exit status: 0 when nothing differs, 1 when something does, 2 on bad input.\n"
        "\n"
        "  --json      print the result as one JSON object: a, b, edition, differences (a list of\n"
        "              {path, a, b}) and warnings\n"
        "  --quiet     print only errors and the JSON object\n"
        "  --strict    a warning is a failure (exit 2)\n"
        "  --verbose   print the engine's log on standard error\n");
}

QVector<CCommandLine::Option> CDiffCommand::Options() const
{
    // The switches named in the help text are the common ones, which the dispatcher adds.
    return {};
}

int CDiffCommand::Run(const CCommandLine& line, CCliOutput& output) const
{
    if (line.Operands().size() != 2)
        return Fail(output, kStatusBadInput, QString(),
                    QStringLiteral("diff needs two files, A and B (see orvex-customize diff --help)"));
    const QStringList& qslPaths = line.Operands();
    // Sized before the loop, so that each file is read straight into its own place.
    QVector<SettingsSource> sources(2);
    CEditionChoice edition;
    QString qsError;
    QStringList qslWarnings;
    for (int i = 0; i < 2; ++i) {
        const QString& qsPath = qslPaths.at(i);
        // Defaults lets a vendor's package take part with the settings a customization starts
        // from, as the help text promises.
        if (!CSettingsSource::Read(qsPath, &sources[i], &qsError, CSettingsSource::VendorPackage::Defaults))
            return Fail(output, kStatusBadInput, qsPath, qsError);
        // The edition is collected file by file; a refusal is reported against the file just
        // added, with the reason from CEditionChoice.
        if (!edition.Add(sources.at(i).edition, sources.at(i).Description(qsPath), &qsError))
            return Fail(output, kStatusBadInput, qsPath, qsError);
    }

    QVector<SettingsSide> sides(2);
    for (int i = 0; i < 2; ++i) {
        const SettingsSource& source = sources.at(i);
        // Borrowed, not copied: pData points at the data held in sources.
        sides[i].pData = &source.data;
        sides[i].edition = source.edition;
        sides[i].bProfile = source.kind == SettingsSource::Kind::Profile;
        // Packages and settings files count as carrying installation options, profiles do not.
        sides[i].bInstallOptions = !sides.at(i).bProfile;
    }
    // Warns only for a mixed pair. With a profile as A and a package as B, the first round warns
    // about A and the second adds nothing; two profiles give no warning, as neither side has a
    // default viewer to leave out.
    for (int i = 0; i < 2; ++i) {
        if (sides.at(i).bProfile && sides.at(1 - i).bInstallOptions)
            qslWarnings << QStringLiteral("%1 carries no installation options: the default viewer is not compared")
                               .arg(sources.at(i).Description(qslPaths.at(i)));
    }

    const QVector<SettingsDifference> differences = CSettingsDiff::Compare(sides.at(0), sides.at(1));
    QJsonArray list;
    for (const SettingsDifference& difference : differences)
        list.append(QJsonObject{{QStringLiteral("path"), difference.qsPath},
                                {QStringLiteral("a"), difference.qsA},
                                {QStringLiteral("b"), difference.qsB}});
    // The paths are made absolute here, so the JSON object can be read without knowing the working
    // directory.
    const QJsonObject json{
        {QStringLiteral("a"), QFileInfo(qslPaths.at(0)).absoluteFilePath()},
        {QStringLiteral("b"), QFileInfo(qslPaths.at(1)).absoluteFilePath()},
        {QStringLiteral("edition"), edition.Chosen().Name()},
        {QStringLiteral("differences"), list},
        {QStringLiteral("warnings"), QJsonArray::fromStringList(qslWarnings)},
    };
    // A difference is a result and not an error: it goes through Succeed() with its own exit
    // status, and Fail() is kept for input that cannot be compared.
    return Succeed(output, line.IsSet(QStringLiteral("json")), json, CSettingsDiff::Lines(differences),
                   differences.isEmpty() ? kStatusSuccess : kStatusDiffers);
}
