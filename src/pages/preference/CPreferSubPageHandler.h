#pragma once

#include "common/CCommon.h"
#include "common/IPreferenceHandler.h"
#include "settings/EditorXmlData.h"

#include <QPointer>

// What the Preferences sub-pages share: the edition flag, a guarded
// pointer to the widget (owned by the Preferences page once registered), the
// widget built on demand with its editor-only controls filtered out, and
// loading from the settings model. TWidget is a QWidget with a default
// constructor and LoadSettings(const EditorXmlData&).
template <typename TWidget>
class CPreferSubPageHandler : public IPreferenceHandler
{
public:
    QString GetTabIcon() override { return QString(); }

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
    explicit CPreferSubPageHandler(bool bIsEditor)
        : m_bEditor(bIsEditor)
    {}

    // The widget, or null when it was never built or is gone.
    TWidget* Widget() const { return m_pWidget; }

private:
    bool m_bEditor;
    QPointer<TWidget> m_pWidget;
};
