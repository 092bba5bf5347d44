#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

struct EditorXmlData;

// A sub-page whose answers a test chooses, for a container of either kind (Interface is
// IPreferenceHandler or IRibbonSetHandler); counts how often its widget is built.
template <typename Interface>
class CFakeSubPage : public Interface
{
public:
    CFakeSubPage(int nId, bool bEditorOnly, bool bHasWidget)
        : m_nId(nId)
        , m_bEditorOnly(bEditorOnly)
        , m_bHasWidget(bHasWidget)
    {}

    int GetTabId() override { return m_nId; }
    QString GetTabTitle() const override { return QStringLiteral("Fake %1").arg(m_nId); }
    QString GetTabIcon() override { return QString(); }
    bool IsEditorOnly() override { return m_bEditorOnly; }
    bool ImportProperty(QWidget*, const EditorXmlData*) override { return true; }
    QWidget* GetWidget(bool create) override
    {
        if (!m_pWidget && create && m_bHasWidget) {
            ++m_nBuilt;
            m_pWidget = new QWidget();
        }
        return m_pWidget;
    }
    QString GetInfoAnchorId() override { return QString(); }

    int m_nBuilt = 0;

private:
    int m_nId;
    bool m_bEditorOnly;
    bool m_bHasWidget;
    QPointer<QWidget> m_pWidget;
};
