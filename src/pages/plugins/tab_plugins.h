#pragma once

#include "common/CTabWidget.h"
#include "settings/EditorXmlData.h"

#include <QList>
#include <QScopedPointer>

class QListWidget;

namespace Ui {
class tab_plugins;
}

// The Plugins page: one switch per plugin of the edition's template, sorted by
// name; a switched-on plugin is one the deployed application shall not load.
class tab_plugins : public CTabWidget
{
    Q_OBJECT

public:
    // Item data role under which each row keeps its plugin's library file name.
    static constexpr int PIPathRole = Qt::UserRole + 1;

    tab_plugins(bool bIsEditor, QWidget* parent);
    ~tab_plugins() override;

    // Fills the list from the edition's template; the constructor calls it.
    void EditorXmlInitPluginList(bool bIsEditor);

    // The list widget "listWidget_pluginList"; each row's item widget is a CSwitchCheckBox.
    QListWidget* PluginList() const;

private:
    QScopedPointer<Ui::tab_plugins> m_ui;
    QList<EditorXmlPuginData_> m_listPlugins;
};
