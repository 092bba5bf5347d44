#pragma once

#include <QString>

#include <array>
#include <optional>

// One of the two editions of the target application, as a value, with the names that
// belong to it: how the tool shows and writes it, and what tells its packages, settings
// files and profiles apart. The names of both editions stand in one table (Edition.cpp).
// The classes of the window carry the edition as a flag, true for the editor; they
// convert with FromIsEditor and IsEditor where they call the engine.
class Edition
{
public:
    enum Id
    {
        Editor,
        Reader,
    };

    constexpr Edition(Id id)
        : m_id(id)
    {}

    static constexpr Edition FromIsEditor(bool bIsEditor)
    {
        if (bIsEditor)
            return Editor;
        return Reader;
    }
    // Both editions, the editor first.
    static const std::array<Edition, 2>& All();
    // The edition whose Name() is qsName; none for any other text.
    static std::optional<Edition> FromName(const QString& qsName);
    // The edition whose settings file has the root element qsRoot; none for any other.
    static std::optional<Edition> FromSettingsRoot(const QString& qsRoot);

    constexpr bool IsEditor() const { return m_id == Editor; }
    constexpr Edition Other() const { return m_id == Editor ? Reader : Editor; }

    // "Orvex PDF Editor": the product as the tool shows it, and a profile's display name.
    QString DisplayName() const;
    // "editor": the command line's --edition and its reports, the check script's argument.
    QString Name() const;
    // "com.orvex-software.Orvex.PDF.Editor": the application, and a profile payload's identifier.
    QString BundleIdentifier() const;
    // "com.orvex-software.Orvex.PDF.Editor.settings": the type of a profile's payload.
    QString PayloadType() const;
    // "Orvex_PDF_Editor.pkg": the product package folder in an expanded installer package.
    QString ProductPackage() const;
    // "OrvexPDFEditor": the root element of a settings file.
    QString SettingsRoot() const;
    // "Biz" for the editor, empty for the reader: the root element's Edition attribute.
    QString SettingsEditionAttribute() const;
    // The compiled-in template of the plugins the edition can load.
    QString PluginsTemplate() const;
    // "OnlyEditor": the attribute that marks an element of the ribbon template as the
    // edition's alone.
    QString RibbonOnlyAttribute() const;

    friend constexpr bool operator==(Edition a, Edition b) { return a.m_id == b.m_id; }
    friend constexpr bool operator!=(Edition a, Edition b) { return a.m_id != b.m_id; }

private:
    struct Names;
    const Names& Row() const;

    Id m_id;
};
