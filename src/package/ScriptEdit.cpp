#include "package/ScriptEdit.h"

#include "platform/FileOperations.h"
#include "platform/LogCategories.h"

#include <QFile>

namespace {

QByteArray replaceFirstOnEachLine(const QByteArray& baText, const QByteArray& baFrom, const QByteArray& baTo)
{
    QByteArray baResult;
    baResult.reserve(baText.size());
    int nLineStart = 0;
    while (nLineStart < baText.size()) {
        int nLineEnd = baText.indexOf('\n', nLineStart);
        nLineEnd = nLineEnd < 0 ? baText.size() : nLineEnd + 1;
        QByteArray baLine = baText.mid(nLineStart, nLineEnd - nLineStart);
        const int nMatch = baLine.indexOf(baFrom);
        if (nMatch >= 0)
            baLine.replace(nMatch, baFrom.size(), baTo);
        baResult += baLine;
        nLineStart = nLineEnd;
    }
    return baResult;
}

} // namespace

bool ReplaceInScript(const QString& qsScriptPath, const QByteArray& baFrom, const QByteArray& baTo, ReplaceScope scope)
{
    QFile script(qsScriptPath);
    if (!script.open(QIODevice::ReadOnly)) {
        qCWarning(lcPackage).noquote() << "cannot read script" << qsScriptPath << ":" << script.errorString();
        return false;
    }
    const QByteArray baText = script.readAll();
    const QFile::Permissions permissions = script.permissions();
    script.close();

    QByteArray baEdited = baText;
    if (scope == ReplaceScope::EveryOccurrence)
        baEdited.replace(baFrom, baTo);
    else
        baEdited = replaceFirstOnEachLine(baText, baFrom, baTo);

    return WriteFileAtomically(qsScriptPath, baEdited, nullptr, &permissions) == WriteResult::Written;
}
