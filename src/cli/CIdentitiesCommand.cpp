/*
 * Lists the identities for signing packages and profiles, building the text lines and the JSON
 * list side by side. Run() first makes sure that the Security tool is there, then asks
 * CIdentityInventory once for each use. A failure in either round ends the command before anything
 * is printed, so no partial list appears.
 */
#include "cli/CIdentitiesCommand.h"

#include "cli/CliSupport.h"
#include "platform/ToolLocations.h"
#include "signing/CIdentityInventory.h"

#include <QJsonArray>

namespace {

// The form pkgutil --check-signature gives dates in.
QString ExpiryText(const QDateTime& expires)
{
    // The offset is fixed text, so the time must be converted to UTC first: 01:00 on 1 January at
    // +02:00 becomes 23:00:00 +0000 on 31 December. An invalid date gives an empty string, which
    // Run() shows as unknown.
    return expires.isValid() ? expires.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")) : QString();
}

} // namespace

QString CIdentitiesCommand::Name() const
{
    return QStringLiteral("identities");
}

QString CIdentitiesCommand::Help() const
{
    return QStringLiteral(
        "usage: orvex-customize identities [--json]\n"
        "\n"
        "Lists the identities that can sign: installer identities for packages (package --sign) and\n"
        "code-signing identities for profiles (profile --sign), each with its SHA-1, by which --sign can\n"
        "name it when two share a name, its status (valid, expired, revoked, untrusted, not-yet-valid or\n"
        "invalid: only a valid one signs, as in the window's signing dialogs) and when its certificate\n"
        "expires.\n"
        "\n"
        "  --json      print the list as one JSON object: identities (a list of {use, hash, name, status,\n"
        "              expires}) and warnings\n"
        "  --quiet     print only errors and the JSON object\n"
        "  --strict    a warning is a failure (exit 2)\n"
        "  --verbose   print the engine's log on standard error\n");
}

QVector<CCommandLine::Option> CIdentitiesCommand::Options() const
{
    return {};
}

int CIdentitiesCommand::Run(const CCommandLine& line, CCliOutput& output) const
{
    if (!line.Operands().isEmpty())
        return Fail(output, kStatusBadInput, QString(),
                    QStringLiteral("identities takes no file (see orvex-customize identities --help)"));
    // A missing program counts as failed work and not as bad input, because the arguments were
    // right.
    if (!CheckToolPath(Tool::Security))
        return Fail(output, kStatusWorkFailed, ToolPath(Tool::Security), MissingToolReason(Tool::Security));

    QJsonArray list;
    QStringList qslWarnings;
    QStringList qslLines;
    // Each pair joins the use to ask for with the word that marks its entries in the JSON list.
    for (const auto& use : {qMakePair(CIdentityInventory::Use::Packages, QStringLiteral("package")),
                            qMakePair(CIdentityInventory::Use::Profiles, QStringLiteral("profile"))}) {
        // Declared inside the loop, so the second use starts with no entries from the first;
        // qslWarnings stands outside and serves both.
        QList<CIdentityInventory::Entry> entries;
        QString qsError;
        if (!CIdentityInventory::List(use.first, &entries, &qslWarnings, &qsError))
            return Fail(output, kStatusWorkFailed, ToolPath(Tool::Security), qsError);
        qslLines << (use.first == CIdentityInventory::Use::Packages
                         ? QStringLiteral("Installer identities (packages):")
                         : QStringLiteral("Code-signing identities (profiles):"));
        // The heading stays even without entries. In the JSON list such a use simply has no
        // objects.
        if (entries.isEmpty())
            qslLines << QStringLiteral("  none");
        // The const view keeps the loop from detaching the list. Nothing is filtered here:
        // identities that cannot sign are listed too, with their status.
        for (const CIdentityInventory::Entry& entry : qAsConst(entries)) {
            const QString qsStatus = CSignIdentities::StatusWord(entry.identity);
            const QString qsExpires = ExpiryText(entry.expires);
            list.append(QJsonObject{
                {QStringLiteral("use"), use.second},
                {QStringLiteral("hash"), entry.identity.m_qsHash},
                {QStringLiteral("name"), entry.identity.m_qsName},
                {QStringLiteral("status"), qsStatus},
                {QStringLiteral("expires"), qsExpires.isEmpty() ? QJsonValue() : QJsonValue(qsExpires)},
            });
            // One call with all four texts replaces the markers in a single pass, so a "%1" inside
            // an identity's name is printed as it is. A missing date reads "unknown" here and is
            // null in the JSON object.
            qslLines << QStringLiteral("  %1 \"%2\" %3, expires %4")
                            .arg(entry.identity.m_qsHash, entry.identity.m_qsName, qsStatus,
                                 qsExpires.isEmpty() ? QStringLiteral("unknown") : qsExpires);
        }
    }
    const QJsonObject json{{QStringLiteral("identities"), list},
                           {QStringLiteral("warnings"), QJsonArray::fromStringList(qslWarnings)}};
    return Succeed(output, line.IsSet(QStringLiteral("json")), json, qslLines);
}
