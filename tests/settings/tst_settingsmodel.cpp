#include "settings/EditorXmlData.h"
#include "settings/PreferenceKeys.h"
#include "support/ModelFixture.h"

#include <QTest>

#include <algorithm>

class tst_settingsmodel : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void fixtureLeavesNoFieldAtItsDefault_data();
    void fixtureLeavesNoFieldAtItsDefault();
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

// One row for each key of the preference table and each field outside it: a key added
// to the table whose field the fixture leaves at its default fails here.
void tst_settingsmodel::fixtureLeavesNoFieldAtItsDefault_data()
{
    QTest::addColumn<bool>("differs");

    const EditorXmlData fresh;
    EditorXmlData off;
    FillNonDefault(off);
    for (const PreferenceKey& key : PreferenceKeys()) {
        bool bDiffers = false;
        switch (key.kind) {
        case PreferenceKey::Kind::Flag:
            bDiffers = off.*key.pbFlag != fresh.*key.pbFlag;
            break;
        case PreferenceKey::Kind::Text:
        case PreferenceKey::Kind::ListMode:
            bDiffers = off.*key.pqsText != fresh.*key.pqsText;
            break;
        case PreferenceKey::Kind::AipPolicy:
            bDiffers = off.m_bHasMIPCheckPolicy != fresh.m_bHasMIPCheckPolicy &&
                       off.m_nMIPCheckPolicyOnDocSave != fresh.m_nMIPCheckPolicyOnDocSave;
            break;
        case PreferenceKey::Kind::AttachmentPerms:
            bDiffers = off.m_nFileAttachmentsMode != fresh.m_nFileAttachmentsMode &&
                       off.m_qsDisableOpenSaveFileAttach != fresh.m_qsDisableOpenSaveFileAttach;
            break;
        }
        QTest::newRow(qPrintable(key.qsText + QLatin1Char('/') + key.qsAttribute)) << bDiffers;
    }
    QTest::newRow("plugins") << (off.m_qsUnloadPluginArray != fresh.m_qsUnloadPluginArray);
    QTest::newRow("ribbon tree") << !off.m_domRibbonUI.isNull();
    QTest::newRow("quick access tree") << !off.m_domQuickAccessBar.isNull();
    QTest::newRow("default viewer") << (off.m_bSetAsDefaultViewer != fresh.m_bSetAsDefaultViewer);
    const EditorXmlProfileInfo& info = off.m_profileInfo;
    QTest::newRow("profile identity") << !(info.m_qsDisplayName.isEmpty() || info.m_qsIdentifier.isEmpty() ||
                                           info.m_qsUUID.isEmpty() || info.m_qsOrganization.isEmpty() ||
                                           info.m_qsDescription.isEmpty());
}

void tst_settingsmodel::fixtureLeavesNoFieldAtItsDefault()
{
    QFETCH(bool, differs);
    QVERIFY(differs);
}

void tst_settingsmodel::clearResetsOnlyItsFields()
{
    EditorXmlData data;
    FillNonDefault(data);
    EditorXmlData kept;
    FillNonDefault(kept);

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

    QCOMPARE(data.m_bDisableAllActions, kept.m_bDisableAllActions);
    QCOMPARE(data.m_bHideMyApps, kept.m_bHideMyApps);
    QCOMPARE(data.m_bIManageUseOAuth2, kept.m_bIManageUseOAuth2);
    QCOMPARE(data.m_qsLoginDomainMode, kept.m_qsLoginDomainMode);
    QCOMPARE(data.m_qsLoginDomainList, kept.m_qsLoginDomainList);
    QCOMPARE(data.m_bSetAsDefaultViewer, kept.m_bSetAsDefaultViewer);
    QCOMPARE(data.m_profileInfo.m_qsIdentifier, kept.m_profileInfo.m_qsIdentifier);
    QCOMPARE(data.m_profileInfo.m_qsUUID, kept.m_profileInfo.m_qsUUID);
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
