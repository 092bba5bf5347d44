/*
 * Sorts a command's arguments in one pass into options with their values and operands, checked
 * against the options the command declares. Each Parse() starts from empty results; after a false
 * one the members hold what was read up to the error.
 */
#include "cli/CCommandLine.h"

#include <QRegularExpression>

#include <algorithm>

bool CCommandLine::Parse(const QStringList& qslArguments, const QVector<Option>& options, QString* pqsError)
{
    m_values.clear();
    m_qslOperands.clear();
    bool bOptionsEnded = false;
    for (int i = 0; i < qslArguments.size(); ++i) {
        const QString& qsArgument = qslArguments.at(i);
        // A lone "-" counts as an operand, so it can stand for a stream.
        if (bOptionsEnded || !qsArgument.startsWith(QLatin1Char('-')) || qsArgument == QLatin1String("-")) {
            m_qslOperands << qsArgument;
            continue;
        }
        if (qsArgument == QLatin1String("--")) {
            bOptionsEnded = true;
            continue;
        }
        // "-h" is the one short option, for help.
        if (qsArgument != QLatin1String("-h") && !qsArgument.startsWith(QLatin1String("--"))) {
            *pqsError = QStringLiteral("unknown option %1").arg(qsArgument);
            return false;
        }
        QString qsName = qsArgument == QLatin1String("-h") ? QStringLiteral("help") : qsArgument.mid(2);
        QString qsValue;
        // Splits at the first "=" only: "--name=a=b" gives the name "name" and the value "a=b".
        const int nEquals = qsName.indexOf(QLatin1Char('='));
        const bool bInlineValue = nEquals >= 0;
        if (bInlineValue) {
            qsValue = qsName.mid(nEquals + 1);
            qsName.truncate(nEquals);
        }
        const auto it = std::find_if(options.cbegin(), options.cend(),
                                     [&qsName](const Option& option) { return option.qsName == qsName; });
        if (it == options.cend()) {
            *pqsError = QStringLiteral("unknown option %1").arg(qsArgument);
            return false;
        }
        if (m_values.contains(qsName) && !it->bRepeatable) {
            *pqsError = QStringLiteral("--%1 is given twice").arg(qsName);
            return false;
        }
        static const QRegularExpression reUrl(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
        if (it->bOptionalUrl && !bInlineValue) {
            if (i + 1 < qslArguments.size() && reUrl.match(qslArguments.at(i + 1)).hasMatch())
                qsValue = qslArguments.at(++i);
            m_values[qsName] << qsValue;
            continue;
        }
        if (it->bTakesValue && !bInlineValue) {
            if (i + 1 >= qslArguments.size()) {
                *pqsError = QStringLiteral("--%1 needs a value").arg(qsName);
                return false;
            }
            // The next argument is the value whatever it looks like, even when it starts with "-".
            qsValue = qslArguments.at(++i);
        } else if (!it->bTakesValue && bInlineValue) {
            *pqsError = QStringLiteral("--%1 takes no value").arg(qsName);
            return false;
        }
        if (it->bTakesValue && qsValue.isEmpty()) {
            *pqsError = QStringLiteral("--%1 needs a value").arg(qsName);
            return false;
        }
        // A switch stores an empty string, which is what makes IsSet() true and a second use an
        // error.
        m_values[qsName] << qsValue;
    }
    return true;
}
