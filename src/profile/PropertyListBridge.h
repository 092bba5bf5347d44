#pragma once

#include <QDomElement>
#include <QString>
#include <QVariant>

class QDomDocument;

// Crossing of DOM subtrees (the ribbon trees of the settings model) and property-list
// values: dictionaries (QVariantMap), arrays (QVariantList) and strings (QString).
// Attributes become string entries, a child element a dictionary entry under its tag
// (an array of them when the tag repeats), non-blank text the entry "text". Each
// function descends at most kBridgeMaxDepth levels; what lies deeper is left out with
// a warning, so no input can exhaust the stack.
constexpr int kBridgeMaxDepth = 256;

// element as a dictionary; a null element gives an empty one.
QVariantMap QDomElementToNSDictionary(const QDomElement& element);

// A new element <name> of document, unattached, filled from value: a dictionary's
// string entries become attributes, its dictionaries child elements, its arrays one
// child element per item; a string becomes a text node; anything else leaves the
// element empty. Entries of other kinds, and keys that are no XML name, are skipped
// with a log line.
QDomElement dictToQDomElement(QDomDocument& document, const QString& name, const QVariant& value);

// dictToQDomElement in a document that lives as long as the thread, the element alone
// in it (no parent, no siblings). Never null; a caller that keeps the tree copies it into
// a document of its own, as the settings model does.
QDomElement QDomElementFromNSDictionary(const QString& name, const QVariant& dictionary);
