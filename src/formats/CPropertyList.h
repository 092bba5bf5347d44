#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// XML property lists (version 1.0) to and from QVariant values:
//   <dict>    QVariantMap (QVariantHash is written too)
//   <array>   QVariantList (QStringList is written too)
//   <string>  QString
//   <integer> qlonglong; values above its range and up to 2^64-1 read as qulonglong
//   <real>    double (float is written too)
//   <true/>, <false/>  bool
//   <date>    QDateTime in UTC, whole seconds
//   <data>    QByteArray
//
// Reading accepts a byte-order mark and UTF-16 or any other encoding the XML
// declaration names, and refuses internal DTD subsets (no entity declarations to
// expand), input larger than kMaxInputSize, nesting deeper than kMaxDepth and text
// holding characters XML 1.0 forbids (lone surrogates decoded from UTF-16 or UTF-7),
// so that every value it returns can be written again.
// Writing produces UTF-8 with the standard XML declaration, DOCTYPE and
// <plist version="1.0">, laid out as Apple's tools write it (the root value at
// column 0, one tab per level below it, keys sorted, empty containers as <dict/>),
// and refuses values it cannot represent faithfully: characters XML 1.0 forbids,
// nesting deeper than kMaxDepth, other value types.
class CPropertyList
{
public:
    CPropertyList() = delete;

    // A value directly under <plist> is at depth 1, a value inside it at depth 2.
    static constexpr int kMaxDepth = 256;
    static constexpr int kMaxInputSize = 64 * 1024 * 1024;

    // What may follow </plist>. Files hold nothing else; some macOS versions of the
    // profiles command print a line of text after the listing.
    enum class AfterRoot
    {
        Nothing,
        AnyText
    };

    // The value held by the property list; an invalid QVariant on failure, with
    // the reason in *pqsError.
    static QVariant Parse(const QByteArray& baXml, QString* pqsError = nullptr,
                          AfterRoot afterRoot = AfterRoot::Nothing);

    // The property-list text of value; empty on failure, with the reason in *pqsError.
    static QByteArray Serialize(const QVariant& value, QString* pqsError = nullptr);
};
