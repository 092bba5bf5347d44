#pragma once

#include <QString>

class QMimeData;
class QWidget;

// File choosing shared by the start pages.

// Local path of the first dropped URL whose file suffix (the text after the
// last dot) equals qsSuffix exactly, case-sensitive; empty when none does.
QString FirstLocalFileWithSuffix(const QMimeData* pMimeData, const QString& qsSuffix);

// Asks for a file to open, starting in the last-used folder, and remembers the
// chosen file's folder; empty when the dialog was cancelled.
QString ChooseFileToOpen(QWidget* pParent, const QString& qsFilter);
