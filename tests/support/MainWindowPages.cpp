#include "support/MainWindowPages.h"

#include "app/DlgCustomizationTool_v2.h"
#include "pages/plugins/CHandler_Plugins.h"
#include "pages/preference/CHandler_InstallOption.h"
#include "pages/preference/CHandler_Preference.h"
#include "pages/ribbon/CHandler_RibbonSet.h"

#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

void AddStartRows()
{
    QTest::addColumn<bool>("bIsEditor");
    QTest::addColumn<int>("nConfigType");

    QTest::newRow("editor package") << true << int(CONFIGTYPE_PACKAGE);
    QTest::newRow("editor profile") << true << int(CONFIGTYPE_PROFILE);
    QTest::newRow("reader package") << false << int(CONFIGTYPE_PACKAGE);
    QTest::newRow("reader profile") << false << int(CONFIGTYPE_PROFILE);
}

void RegisterStartUpPages(DlgCustomizationTool_v2& window, bool bIsEditor)
{
    window.Register(std::make_shared<CHandler_InstallOption>(bIsEditor));
    window.Register(std::make_shared<CHandler_Preference>(bIsEditor));
    window.Register(std::make_shared<CHandler_RibbonSet>(bIsEditor));
    window.Register(std::make_shared<CHandler_Plugins>(bIsEditor));
}

QList<QToolButton*> CategoryButtons(DlgCustomizationTool_v2& window)
{
    QList<QToolButton*> buttons;
    auto* pLayout = window.findChild<QVBoxLayout*>(QStringLiteral("verticalLayout_category"));
    for (int i = 0; pLayout && i < pLayout->count(); ++i) {
        if (auto* pButton = qobject_cast<QToolButton*>(pLayout->itemAt(i)->widget()))
            buttons << pButton;
    }
    return buttons;
}

QWidget* PageOnShow(DlgCustomizationTool_v2& window)
{
    for (QWidget* pWidget : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (pWidget->isVisible() && pWidget->objectName().startsWith(QLatin1String("tab_")))
            return pWidget;
    }
    return nullptr;
}
