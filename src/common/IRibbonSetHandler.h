#pragma once

#include <QString>
#include <QVariant>

class QWidget;
struct EditorXmlData;

// A sub-page of the Ribbon Set page.
class IRibbonSetHandler
{
public:
    virtual ~IRibbonSetHandler() = default;

    virtual int GetTabId() = 0;
    virtual QString GetTabTitle() const = 0;
    virtual QString GetTabIcon() = 0;
    virtual bool IsEditorOnly() = 0;
    // Reads the control named `name` of an existing sub-page widget; never creates it.
    virtual QVariant GetProperty(const QString& name);
    virtual bool ImportProperty(QWidget* widget, const EditorXmlData* data) = 0;
    virtual QWidget* GetWidget(bool create) = 0;
    virtual QString GetInfoAnchorId() = 0;
    // Stores the sub-page's tree state into the settings model before saving.
    virtual void OnBeforeSave() = 0;
};
