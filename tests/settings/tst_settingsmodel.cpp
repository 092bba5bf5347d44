/*
 * Checks how an EditorXmlData object starts out, which part of it Clear() puts back, and how
 * EditorXmlCompareFunc orders plugins. Each slot builds its own objects, so nothing passes between
 * the tests and they can run in any order. The fields fall into two groups: Clear() resets one and
 * has to leave the other as it was.
 */
#include "settings/EditorXmlData.h"

#include <QDomDocument>
#include <QTest>

#include <algorithm>

class tst_settingsmodel : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void clearResetsOnlyItsFields();
    void pluginOrder();
};

void tst_settingsmodel::defaults()
{
    // The same fields are set and cleared in the next test, whose comparison with a fresh object
    // therefore rests on the values fixed here.
    const EditorXmlData data;
    QVERIFY(data.m_bShowStartPage);
    QVERIFY(!data.m_bRemoveAdvertise);
    QCOMPARE(data.m_nFileAttachmentsMode, -1);
    QCOMPARE(data.m_qsDisableOpenSaveFileAttach, QStringLiteral("Default"));
    QVERIFY(data.m_qsBuiltInPermList.isEmpty());
    QVERIFY(!data.m_bDisableAllActions);
    QVERIFY(data.m_qsUnloadPluginArray.isEmpty());
    QVERIFY(!data.m_bHasMIPCheckPolicy);
    QCOMPARE(data.m_nMIPCheckPolicyOnDocSave, -1);
    QVERIFY(!data.m_bHideMyApps);
    QVERIFY(data.m_domRibbonUI.isNull());
    QVERIFY(data.m_domQuickAccessBar.isNull());
    QVERIFY(!data.m_bIManageUseOAuth2);
    QCOMPARE(data.m_qsLoginDomainMode, QStringLiteral("1"));
    QVERIFY(data.m_qsLoginDomainList.isEmpty());
    QVERIFY(data.m_bSetAsDefaultViewer);
    QVERIFY(data.m_profileInfo.m_qsIdentifier.isEmpty());
    QVERIFY(data.m_profileInfo.m_qsUUID.isEmpty());
}

void tst_settingsmodel::clearResetsOnlyItsFields()
{
    // The two elements below have to come from a document, since a default-constructed QDomElement
    // is already null and would not show whether Clear() did anything.
    QDomDocument document;
    EditorXmlData data;
    // Each value differs from the starting one, for example false here where true is the default.
    // With an equal value, a field that was reset would look like one that was kept.
    data.m_bShowStartPage = false;
    data.m_qsUnloadPluginArray = QStringLiteral("a.dylib;");
    data.m_bRemoveAdvertise = true;
    data.m_bHasMIPCheckPolicy = true;
    data.m_nMIPCheckPolicyOnDocSave = 1;
    data.m_qsDisableOpenSaveFileAttach = QStringLiteral("1");
    data.m_nFileAttachmentsMode = 2;
    data.m_qsBuiltInPermList = QStringLiteral("version:1|.ade:3|");
    data.m_domRibbonUI = document.createElement(QStringLiteral("RibbonUI"));
    data.m_domQuickAccessBar = document.createElement(QStringLiteral("QuickAccessBar"));
    data.m_bDisableAllActions = true;
    data.m_bHideMyApps = true;
    data.m_bIManageUseOAuth2 = true;
    data.m_qsLoginDomainMode = QStringLiteral("2");
    data.m_qsLoginDomainList = QStringLiteral("example.com;corp.example.org");
    data.m_bSetAsDefaultViewer = false;
    data.m_profileInfo.m_qsIdentifier = QStringLiteral("host.ABC");
    data.m_profileInfo.m_qsUUID = QStringLiteral("ABC");

    data.Clear();

    const EditorXmlData fresh;
    QCOMPARE(data.m_bShowStartPage, fresh.m_bShowStartPage);
    QCOMPARE(data.m_qsUnloadPluginArray, fresh.m_qsUnloadPluginArray);
    QCOMPARE(data.m_bRemoveAdvertise, fresh.m_bRemoveAdvertise);
    QCOMPARE(data.m_bHasMIPCheckPolicy, fresh.m_bHasMIPCheckPolicy);
    QCOMPARE(data.m_nMIPCheckPolicyOnDocSave, fresh.m_nMIPCheckPolicyOnDocSave);
    QCOMPARE(data.m_qsDisableOpenSaveFileAttach, fresh.m_qsDisableOpenSaveFileAttach);
    QCOMPARE(data.m_nFileAttachmentsMode, fresh.m_nFileAttachmentsMode);
    QCOMPARE(data.m_qsBuiltInPermList, fresh.m_qsBuiltInPermList);
    QVERIFY(data.m_domRibbonUI.isNull());
    QVERIFY(data.m_domQuickAccessBar.isNull());

    // From here on the values set above must have survived Clear().
    QVERIFY(data.m_bDisableAllActions);
    QVERIFY(data.m_bHideMyApps);
    QVERIFY(data.m_bIManageUseOAuth2);
    QCOMPARE(data.m_qsLoginDomainMode, QStringLiteral("2"));
    QCOMPARE(data.m_qsLoginDomainList, QStringLiteral("example.com;corp.example.org"));
    QVERIFY(!data.m_bSetAsDefaultViewer);
    QCOMPARE(data.m_profileInfo.m_qsIdentifier, QStringLiteral("host.ABC"));
    QCOMPARE(data.m_profileInfo.m_qsUUID, QStringLiteral("ABC"));
}

void tst_settingsmodel::pluginOrder()
{
    // Given out of order and in mixed case. Case-sensitive order would also put Alpha first, so it
    // is the OCR pair below that shows case is ignored.
    QVector<EditorXmlPuginData_> plugins = {
        {QStringLiteral("beta"), QStringLiteral("b.dylib"), QString()},
        {QStringLiteral("Alpha"), QStringLiteral("a.dylib"), QString()},
        {QStringLiteral("gamma"), QStringLiteral("g.dylib"), QString()},
    };
    std::sort(plugins.begin(), plugins.end(), EditorXmlCompareFunc);
    QStringList names;
    for (const EditorXmlPuginData_& plugin : plugins)
        names << plugin.m_qsName;
    QCOMPARE(names, QStringList({"Alpha", "beta", "gamma"}));

    // Names that differ only in case must count as equal, so neither comes before the other. A
    // case-sensitive comparison would put OCR first, because O is 79 and o is 111.
    const EditorXmlPuginData_ upper{QStringLiteral("OCR"), QString(), QString()};
    const EditorXmlPuginData_ lower{QStringLiteral("ocr"), QString(), QString()};
    QVERIFY(!EditorXmlCompareFunc(upper, lower));
    QVERIFY(!EditorXmlCompareFunc(lower, upper));
}

// No test here needs a window, so a core application is enough. The moc file is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_settingsmodel)
#include "tst_settingsmodel.moc"
