#include "settings/Edition.h"

struct Edition::Names
{
    const char* pszDisplayName;
    const char* pszName;
    const char* pszBundleIdentifier;
    const char* pszPayloadType;
    const char* pszProductPackage;
    const char* pszSettingsRoot;
    const char* pszSettingsEditionAttribute;
    const char* pszPluginsTemplate;
    const char* pszRibbonOnlyAttribute;
};

const std::array<Edition, 2>& Edition::All()
{
    static const std::array<Edition, 2> kAll{Editor, Reader};
    return kAll;
}

std::optional<Edition> Edition::FromName(const QString& qsName)
{
    for (const Edition edition : All())
        if (qsName == edition.Name())
            return edition;
    return std::nullopt;
}

std::optional<Edition> Edition::FromSettingsRoot(const QString& qsRoot)
{
    for (const Edition edition : All())
        if (qsRoot == edition.SettingsRoot())
            return edition;
    return std::nullopt;
}

// The one table of the editions' names, in the order of Edition::Id.
const Edition::Names& Edition::Row() const
{
    static const Names kEditions[] = {
        {"Orvex PDF Editor", "editor", "com.orvex-software.Orvex.PDF.Editor",
         "com.orvex-software.Orvex.PDF.Editor.settings", "Orvex_PDF_Editor.pkg", "OrvexPDFEditor", "Biz",
         "://EditorXml/EditorXml/DefaultPluginsList_PDFEditor_Mac.xml", "OnlyEditor"},
        {"Orvex PDF Reader", "reader", "com.orvex-software.Orvex.PDF.Reader",
         "com.orvex-software.Orvex.PDF.Reader.settings", "Orvex_PDF_Reader.pkg", "OrvexPDFReader", "",
         "://EditorXml/EditorXml/DefaultPluginsList_PDFReader_Mac.xml", "OnlyReader"},
    };
    return kEditions[m_id];
}

QString Edition::DisplayName() const
{
    return QString::fromLatin1(Row().pszDisplayName);
}

QString Edition::Name() const
{
    return QString::fromLatin1(Row().pszName);
}

QString Edition::BundleIdentifier() const
{
    return QString::fromLatin1(Row().pszBundleIdentifier);
}

QString Edition::PayloadType() const
{
    return QString::fromLatin1(Row().pszPayloadType);
}

QString Edition::ProductPackage() const
{
    return QString::fromLatin1(Row().pszProductPackage);
}

QString Edition::SettingsRoot() const
{
    return QString::fromLatin1(Row().pszSettingsRoot);
}

QString Edition::SettingsEditionAttribute() const
{
    return QString::fromLatin1(Row().pszSettingsEditionAttribute);
}

QString Edition::PluginsTemplate() const
{
    return QString::fromLatin1(Row().pszPluginsTemplate);
}

QString Edition::RibbonOnlyAttribute() const
{
    return QString::fromLatin1(Row().pszRibbonOnlyAttribute);
}
