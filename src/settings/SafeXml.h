#pragma once

#include <QString>
#include <QtGlobal>

class QByteArray;
class QDomDocument;
class QIODevice;

// Reading XML that comes from outside the tool (settings files, profiles, listings,
// templates). The input is checked against the bounds below before a DOM is built,
// so hostile or broken input fails quickly with a reason instead of exhausting the
// stack or memory. On failure *pDoc is left untouched; callers parse into a local
// document and copy into their model only after success. Namespace processing is off.
//
// Bounds:
// - Size: real files are a few hundred kilobytes at most.
// - Depth: real files stay under twenty levels. QDom handles nesting recursively and
//   overflows the stack at about 50,000 levels (8 MiB main-thread stack); 256 levels
//   leave room for any real file and stay far below the much smaller stacks of
//   secondary threads, where the package build reads and writes these documents.
// - Nodes (elements, attributes, comments, processing instructions, CDATA sections):
//   a DOM node costs about 200 to 450 bytes, so a 64 MiB file of empty elements would
//   grow to several gigabytes. Real files have a few thousand nodes; 250,000 keeps
//   the DOM of any accepted file under about 150 MB.
// - DTDs with an internal subset are refused: settings files need no DTD, property
//   lists carry only an external DOCTYPE, and without an internal subset there are no
//   entity declarations to expand ("billion laughs").
// - References: with no entity declared, a named reference other than the five XML
//   predefines (amp, lt, gt, quot, apos) is refused, as is a numeric reference to a
//   character XML does not allow; QDom accepts both.
constexpr qint64 kXmlMaxFileSize = qint64(64) * 1024 * 1024;
constexpr int kXmlMaxDepth = 256;
constexpr int kXmlMaxNodes = 250000;

// Opens and reads the file at qsPath.
bool LoadXmlDocument(const QString& qsPath, QDomDocument* pDoc, QString* pqsError = nullptr);

// Reads the rest of an open device; a device holding more than kXmlMaxFileSize
// bytes is refused before anything is read. qsSource names the input in the reason
// ("it is not well-formed XML ..."); empty, the file name (or "The XML data") does.
bool ReadXmlDocument(QIODevice* pDevice, QDomDocument* pDoc, QString* pqsError = nullptr,
                     const QString& qsSource = QString());

// Reads XML held in memory, under the same bounds.
bool LoadXmlDocumentFromBytes(const QByteArray& baXml, QDomDocument* pDoc, QString* pqsError = nullptr);
