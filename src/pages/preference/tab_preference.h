#pragma once

#include "common/CTabWidget.h"
#include "common/IPreferenceHandler.h"

#include <QScopedPointer>

#include <map>
#include <memory>

class QModelIndex;
class QStackedLayout;
class QStringListModel;

namespace Ui {
class tab_preference;
}

// The Preferences page: a list of sub-page titles on the left and the stack
// of sub-page widgets on the right. List row n and stack index n belong to the
// same sub-page.
class tab_preference : public CTabWidget
{
    Q_OBJECT

public:
    explicit tab_preference(bool bIsEditor, QWidget* parent = nullptr);
    ~tab_preference() override;

    // Adds a sub-page: its widget joins the stack and its title the list.
    // Refused (false) for a null handler, an editor-only sub-page in the reader
    // edition, an id above 7 or already taken, or a sub-page without a widget.
    bool Register(const std::shared_ptr<IPreferenceHandler>& handler);

    // The sub-page on show, or an empty pointer.
    std::shared_ptr<IPreferenceHandler> GetCurrentHandler() const;

    // The registered sub-pages by id.
    const std::map<int, std::shared_ptr<IPreferenceHandler>>& Handlers() const;

signals:
    // A click on a list row has switched the sub-page on show.
    void sig_reloadinformation();

private:
    void ConnectToMainWindow();
    void OnListClicked(const QModelIndex& index);

    QScopedPointer<Ui::tab_preference> m_ui;
    std::map<int, std::shared_ptr<IPreferenceHandler>> m_mapHandlers;
    QStackedLayout* m_pStackLayout;
    QStringListModel* m_pListModel;
    bool m_bEditor;
};
