#pragma once

#include <QString>
#include <QVariant>

class QWidget;
struct EditorXmlData;

// A top-level page of the main window: answers the window's questions and
// makes its page widget on demand.
class ICutsomizationHandler
{
public:
    virtual ~ICutsomizationHandler() = default;

    virtual int GetTabId() = 0;
    virtual QString GetTabName() = 0;
    virtual QString GetTabTitle() const = 0;
    virtual QString GetTabTooltip() const = 0;
    virtual QString GetTabIcon() = 0;
    virtual bool IsEditorOnly() = 0;
    virtual bool IsProfileSupported() = 0;
    // Reads the control named `name` of an existing page widget; never creates it.
    virtual QVariant GetProperty(const QString& name);
    virtual bool ImportProperty(QWidget* widget, const EditorXmlData* data) = 0;
    virtual void OnError(const QString& name) = 0;
    virtual QWidget* GetWidget(bool create) = 0;
    virtual QString GetInfoName() = 0;
    virtual void OnBeforeSave() = 0;
};
