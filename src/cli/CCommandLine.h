#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// The arguments of one command: its options with their values, and its operands.
// Options are long ("--name", "--name VALUE" or "--name=VALUE") and may stand anywhere
// among the operands; "--" ends them.
class CCommandLine
{
public:
    struct Option
    {
        QString qsName; // without the leading "--"
        bool bTakesValue;
        bool bRepeatable = false; // may be given more than once, each time with a value
        // With bTakesValue: a URL that may be left out ("--name" alone, Value() empty).
        // "--name=URL" gives it, and so does the next argument when it has the form
        // scheme://..., which a file name of a package or a profile does not have.
        bool bOptionalUrl = false;
    };

    // Parses the arguments that follow the command's name. False, with the reason in
    // *pqsError, for an unknown option, a missing or empty value or an option that is
    // not repeatable given twice.
    bool Parse(const QStringList& qslArguments, const QVector<Option>& options, QString* pqsError);

    bool IsSet(const QString& qsName) const { return m_values.contains(qsName); }
    QString Value(const QString& qsName) const { return m_values.value(qsName).value(0); }
    // Every value of a repeatable option, in the order given.
    QStringList Values(const QString& qsName) const { return m_values.value(qsName); }
    const QStringList& Operands() const { return m_qslOperands; }

private:
    QMap<QString, QStringList> m_values;
    QStringList m_qslOperands;
};
