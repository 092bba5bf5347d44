/*
 * Replaces literal bytes in one forward scan, copying the text between matches unchanged. Inserted
 * text is never searched again, so replacing "a" by "aa" ends after one pass.
 */
#include "package/ScriptEdit.h"

QByteArray ReplacedInScript(const QByteArray& baText, const QByteArray& baFrom, const QByteArray& baTo,
                            ReplaceScope scope, int* pnCount)
{
    if (pnCount)
        *pnCount = 0;
    // An empty pattern would match without moving nPos on, so the loop would not end.
    if (baFrom.isEmpty())
        return baText;
    QByteArray baResult;
    baResult.reserve(baText.size());
    int nCount = 0;
    int nPos = 0;
    while (nPos < baText.size()) {
        const int nMatch = baText.indexOf(baFrom, nPos);
        if (nMatch < 0)
            break;
        baResult += baText.mid(nPos, nMatch - nPos);
        baResult += baTo;
        ++nCount;
        nPos = nMatch + baFrom.size();
        // With "X" to "Y", "aXbX\nX" becomes "aYbX\nY" and the count is 2.
        if (scope == ReplaceScope::FirstOnEachLine) {
            // The rest of the line stays as it is.
            const int nLineEnd = baText.indexOf('\n', nPos);
            // A last line without a newline runs to the end of the text, which also ends the loop.
            const int nNext = nLineEnd < 0 ? baText.size() : nLineEnd + 1;
            baResult += baText.mid(nPos, nNext - nPos);
            nPos = nNext;
        }
    }
    baResult += baText.mid(nPos);
    if (pnCount)
        *pnCount = nCount;
    return baResult;
}
