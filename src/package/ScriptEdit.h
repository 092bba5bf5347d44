#pragma once

#include <QByteArray>

// Literal edits of an install script's text.
enum class ReplaceScope
{
    EveryOccurrence, // every match on every line
    FirstOnEachLine, // the first match of each line only
};

// baText with baFrom replaced by baTo; *pnCount, when given, receives the number of
// replacements.
QByteArray ReplacedInScript(const QByteArray& baText, const QByteArray& baFrom, const QByteArray& baTo,
                            ReplaceScope scope, int* pnCount = nullptr);
