/*
 * Translates between the switches of the Plugins page and a semicolon-separated list of library
 * names. GetProperty builds the list from the rows, and ImportProperty sets the rows from the
 * model's list. Both rely on each row keeping its library under PIPathRole and its switch as the
 * item widget. The page exists only after GetWidget(true).
 */
#include "pages/plugins/CHandler_Plugins.h"

#include "common/widgets/CSwitchCheckBox.h"
#include "pages/plugins/tab_plugins.h"
#include "settings/EditorXmlData.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QStringList>

CHandler_Plugins::CHandler_Plugins(bool bIsEditor)
    : m_bEditor(bIsEditor)
{}

int CHandler_Plugins::GetTabId()
{
    return 5;
}

QString CHandler_Plugins::GetTabName()
{
    return QStringLiteral("Plugins");
}

QString CHandler_Plugins::GetTabTitle() const
{
    return QCoreApplication::translate("CHandler_Plugins", "Plugins");
}

QString CHandler_Plugins::GetTabTooltip() const
{
    return QCoreApplication::translate("CHandler_Plugins", "Allow you to configure settings regarding plugins.");
}

QString CHandler_Plugins::GetTabIcon()
{
    return QStringLiteral(":/img/plugins.png");
}

bool CHandler_Plugins::IsEditorOnly()
{
    return false;
}

bool CHandler_Plugins::IsProfileSupported()
{
    return true;
}

QVariant CHandler_Plugins::GetProperty(const QString& name)
{
    // Asking for a value must not build the page; without one the answer is an invalid QVariant.
    QWidget* pPage = GetWidget(false);
    if (!pPage)
        return {};
    auto* pControl = pPage->findChild<QWidget*>(name, Qt::FindChildrenRecursively);
    if (!pControl)
        return {};
    auto* pList = qobject_cast<QListWidget*>(pControl);
    if (!pList)
        return ICutsomizationHandler::GetProperty(name);

    // With a.dll on, b.dll off and c.dll on, the result is "a.dll;c.dll;". With all off it is an
    // empty but valid string, unlike the invalid answer for a missing page or control.
    QString qsLibraries;
    for (int nRow = 0; nRow < pList->count(); ++nRow) {
        QListWidgetItem* pItem = pList->item(nRow);
        const auto* pSwitch = qobject_cast<CSwitchCheckBox*>(pList->itemWidget(pItem));
        if (!pSwitch || pSwitch->checkState() != Qt::Checked || pSwitch->text().isEmpty())
            continue;
        const QVariant varPath = pItem->data(tab_plugins::PIPathRole);
        if (varPath.canConvert<QString>())
            qsLibraries += varPath.toString() + QLatin1Char(';');
    }
    return QVariant(qsLibraries);
}

bool CHandler_Plugins::ImportProperty(QWidget* widget, const EditorXmlData* data)
{
    auto* pPage = qobject_cast<tab_plugins*>(widget);
    if (!pPage || !data)
        return false;
    QListWidget* pList = pPage->PluginList();
    // "a.dll;c.dll;" splits into both names and an empty last entry. Whole entries are compared,
    // case-sensitively, so "a.dll" does not switch on "aa.dll".
    const QStringList lstUnload = data->m_qsUnloadPluginArray.split(QLatin1Char(';'));
    // Every switch shows the model's state: on when its library is listed, else off.
    for (int nRow = 0; nRow < pList->count(); ++nRow) {
        QListWidgetItem* pItem = pList->item(nRow);
        const QVariant varPath = pItem->data(tab_plugins::PIPathRole);
        if (!varPath.isValid())
            continue;
        if (auto* pSwitch = qobject_cast<CSwitchCheckBox*>(pList->itemWidget(pItem)))
            pSwitch->setCheckState(lstUnload.contains(varPath.toString()) ? Qt::Checked : Qt::Unchecked);
    }
    return true;
}

void CHandler_Plugins::OnError(const QString& name)
{
    Q_UNUSED(name);
}

QWidget* CHandler_Plugins::GetWidget(bool create)
{
    // The guarded pointer turns null when the page is deleted, so a later creating call builds a
    // new one. The page starts without a parent.
    if (!m_pWidget && create)
        m_pWidget = new tab_plugins(m_bEditor, nullptr);
    return m_pWidget;
}

QString CHandler_Plugins::GetInfoName()
{
    return QStringLiteral("Plugins.html");
}

void CHandler_Plugins::OnBeforeSave() {}
