#pragma once

#include "common/CCommon.h"
#include "common/IPreferenceHandler.h"
#include "settings/EditorXmlData.h"

#include <QCoreApplication>
#include <QPointer>

// The sub-pages of Preferences, in the order the container registers them.
enum class PreferSubPageId
{
    Advertisement,
    AIP,
    LoginDomain,
    IManage,
    MyApps,
    Security,
    StartPage,
};

// What tells one sub-page from another: its place in the container, its title, whether
// only the editor edition has it, and its anchor in the help page.
struct PreferSubPage
{
    PreferSubPageId id;
    int nTabId;
    // The title's translation context (its handler's class) and text.
    const char* pszContext;
    const char* pszTitle;
    bool bEditorOnly;
    // Empty: the sub-page has no anchor of its own.
    const char* pszAnchor;
};

// The row of the sub-page in the one table of them (CPreferSubPageHandler.cpp).
const PreferSubPage& PreferSubPageFacts(PreferSubPageId id);

// A Preferences sub-page: the facts of its row of the table, the edition flag, a
// guarded pointer to the widget (owned by the Preferences page once registered), the
// widget built on demand with its editor-only controls filtered out, and loading from
// the settings model. TWidget is a QWidget with a default constructor and
// LoadSettings(const EditorXmlData&).
template <typename TWidget, PreferSubPageId kId>
class CPreferSubPageHandler : public IPreferenceHandler
{
public:
    explicit CPreferSubPageHandler(bool bIsEditor)
        : m_bEditor(bIsEditor)
    {}

    int GetTabId() override { return PreferSubPageFacts(kId).nTabId; }
    QString GetTabTitle() const override
    {
        const PreferSubPage& page = PreferSubPageFacts(kId);
        return QCoreApplication::translate(page.pszContext, page.pszTitle);
    }
    QString GetTabIcon() override { return QString(); }
    bool IsEditorOnly() override { return PreferSubPageFacts(kId).bEditorOnly; }
    QString GetInfoAnchorId() override { return QString::fromLatin1(PreferSubPageFacts(kId).pszAnchor); }

    // The widget argument is not used: the sub-page loads its own widget.
    bool ImportProperty(QWidget* widget, const EditorXmlData* data) override
    {
        Q_UNUSED(widget);
        if (!m_pWidget || !data)
            return false;
        m_pWidget->LoadSettings(*data);
        return true;
    }

    QWidget* GetWidget(bool create) override
    {
        if (m_pWidget || !create)
            return m_pWidget;
        m_pWidget = new TWidget();
        CCommon::ReLayout(m_pWidget, m_bEditor);
        return m_pWidget;
    }

protected:
    // The widget, or null when it was never built or is gone.
    TWidget* Widget() const { return m_pWidget; }

private:
    bool m_bEditor;
    QPointer<TWidget> m_pWidget;
};
