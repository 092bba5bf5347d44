#pragma once

#include <QString>
#include <QVariant>

class QWidget;
struct EditorXmlData;

// A sub-page of the Preferences page.
class IPreferenceHandler
{
public:
    virtual ~IPreferenceHandler() = default;

    virtual int GetTabId() = 0;
    virtual QString GetTabTitle() const = 0;
    virtual QString GetTabIcon() = 0;
    virtual bool IsEditorOnly() = 0;
    // Sub-pages that hold settings answer for them; the others hold nothing.
    virtual QVariant GetProperty(const QString& name)
    {
        Q_UNUSED(name);
        return QVariant();
    }
    virtual bool ImportProperty(QWidget* widget, const EditorXmlData* data) = 0;
    virtual QWidget* GetWidget(bool create) = 0;
    virtual QString GetInfoAnchorId() = 0;
};
