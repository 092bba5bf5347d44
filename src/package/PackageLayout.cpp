/*
 * Defines the names and exact script texts that a customization looks for or puts in.
 */
#include "package/PackageLayout.h"

const QString kPostinstall = QStringLiteral("postinstall");
const QString kSettingsFile = QStringLiteral("ProfStore.xml");
const QString kDuti = QStringLiteral("duti");

const ScriptFlag kSettingsCopyFlag{QByteArrayLiteral("editorXmlFileCopy=0"), QByteArrayLiteral("editorXmlFileCopy=1")};
const ScriptFlag kDefaultViewerFlag{QByteArrayLiteral("setdefaultpdf=0"), QByteArrayLiteral("setdefaultpdf=1")};

// Ends with the opening quote, so the position right after a match is the front of the quoted
// list.
const QByteArray kPlistValue = QByteArrayLiteral("plistValue=\"");
const QString kLoginPath = QStringLiteral("iManage10/loginMethod");
const QString kLoginKey = QStringLiteral("UseOAuth2");
const QString kLoginValue = QStringLiteral("1");
