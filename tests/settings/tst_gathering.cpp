/*
 * Checks how ReloadEditorXmlData turns the pages' answers into the shared settings model. Stub
 * pages are registered in a window under chosen ids and answer from a map; the window asks them
 * for one control name after another and stores the converted answers, which the tests read from
 * the model. A name without a usable answer gives its field a fixed value instead of keeping the
 * old one. The model is reset before each run, so whatever a test writes into it beforehand plays
 * the part of a leftover from an earlier import.
 */
#include "app/DlgCustomizationTool_v2.h"
#include "common/ICutsomizationHandler.h"
#include "profile/CProfileGenerator.h"
#include "settings/EditorXmlData.h"

#include <QRect>
#include <QRegularExpression>
#include <QTest>

namespace {

// A page that answers the names of `answers` and logs what it is asked.
class AnsweringPage : public ICutsomizationHandler
{
public:
    // The log is borrowed, may be null, and must outlive the page. The answers are taken by value
    // and moved in, so each page has its own map.
    AnsweringPage(int nId, QVariantMap answers, QStringList* pLog)
        : m_nId(nId)
        , m_answers(std::move(answers))
        , m_pLog(pLog)
    {}

    int GetTabId() override { return m_nId; }
    QString GetTabName() override { return QStringLiteral("page%1").arg(m_nId); }
    QString GetTabTitle() const override { return QString(); }
    QString GetTabTooltip() const override { return QString(); }
    QString GetTabIcon() override { return QString(); }
    bool IsEditorOnly() override { return false; }
    bool IsProfileSupported() override { return true; }
    QVariant GetProperty(const QString& name) override
    {
        // Logged before the lookup, so a question without an answer is recorded too, for example
        // as "4:cb_defaultpdf".
        if (m_pLog)
            m_pLog->append(QStringLiteral("%1:%2").arg(m_nId).arg(name));
        // A name missing from the map yields an invalid QVariant, which is how a page says that
        // the control is not its own.
        return m_answers.value(name);
    }
    bool ImportProperty(QWidget*, const EditorXmlData*) override { return true; }
    void OnError(const QString&) override {}
    // There is no widget behind this page, so the answers depend on the map alone.
    QWidget* GetWidget(bool) override { return nullptr; }
    QString GetInfoName() override { return QString(); }
    void OnBeforeSave() override
    {
        // Uses the same format as the questions, which lets one list show where the save call
        // falls among them.
        if (m_pLog)
            m_pLog->append(QStringLiteral("%1:OnBeforeSave").arg(m_nId));
    }

private:
    int m_nId;
    QVariantMap m_answers;
    QStringList* m_pLog;
};

// Returns a reference, so tests can plant old values in the model as well as read the results.
EditorXmlData& model()
{
    return *DlgCustomizationTool_v2::m_pEditorXmlData;
}

} // namespace

class tst_gathering : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void everyFieldFromItsPage();
    void missingPagesGiveNoAnswerValues();
    void aipMapping_data();
    void aipMapping();
    void invalidAndUnconvertibleAnswersAreSkipped();
    void questionOrder();
    void identityMadeOnceAndKept();
};

void tst_gathering::initTestCase()
{
    Q_INIT_RESOURCE(customizationtool);
}

void tst_gathering::init()
{
    // Qt Test calls init before each test and each data row, so the rows of aipMapping do not
    // inherit each other's policy.
    model() = EditorXmlData();
}

void tst_gathering::everyFieldFromItsPage()
{
    DlgCustomizationTool_v2 window(true, CONFIGTYPE_PACKAGE);
    // The answers are spread over ids 1, 3 and 5 to show that a control is found on whichever page
    // holds it.
    window.Register(std::make_shared<AnsweringPage>(1,
                                                    QVariantMap{
                                                        {"cb_defaultpdf", false},
                                                    },
                                                    nullptr));
    window.Register(std::make_shared<AnsweringPage>(3,
                                                    QVariantMap{
                                                        {"checkBox_showStartPg", false},
                                                        {"checkBox_removeAdvertise", true},
                                                        {"cb_hidemyapps", true},
                                                        {"cb_fileattachmentsMode", 2},
                                                        {"tt_defaultLaunchAttachmentPerms", "version:1|.ade:3|"},
                                                        {"rb_disableopenfile_all", true},
                                                        {"cb_aip_options", 2},
                                                        {"cb_biManageLogin", true},
                                                        {"cb_allowed_whitelist", true},
                                                        {"tableView_domains", "example.com;corp.example.org"},
                                                    },
                                                    nullptr));
    window.Register(std::make_shared<AnsweringPage>(5,
                                                    QVariantMap{
                                                        {"listWidget_pluginList", "ocr.dylib;forms.dylib;"},
                                                    },
                                                    nullptr));

    // Values an earlier import left behind are replaced.
    model().m_qsDisableOpenSaveFileAttach = QStringLiteral("1");
    window.ReloadEditorXmlData();

    const EditorXmlData& data = model();
    // The start page answer is false while its neighbours are true, so a mix-up between these
    // fields would show.
    QVERIFY(!data.m_bShowStartPage);
    QVERIFY(data.m_bRemoveAdvertise);
    QVERIFY(data.m_bHideMyApps);
    QCOMPARE(data.m_nFileAttachmentsMode, 2);
    // No page answers for this field, yet the "1" planted above is gone: gathering writes
    // "Default" over it.
    QCOMPARE(data.m_qsDisableOpenSaveFileAttach, QStringLiteral("Default"));
    QCOMPARE(data.m_qsBuiltInPermList, QStringLiteral("version:1|.ade:3|"));
    QVERIFY(data.m_bDisableAllActions);
    QVERIFY(data.m_bHasMIPCheckPolicy);
    // Option 2 is stored as policy 1; aipMapping goes through the other options.
    QCOMPARE(data.m_nMIPCheckPolicyOnDocSave, 1);
    QCOMPARE(data.m_qsUnloadPluginArray, QStringLiteral("ocr.dylib;forms.dylib;"));
    // The window's own plugin list getter must agree with the value stored in the model.
    QCOMPARE(window.EditorXmlGetPluginList(), QStringLiteral("ocr.dylib;forms.dylib;"));
    QVERIFY(data.m_bIManageUseOAuth2);
    // A ticked domain option is stored as "1"; missingPagesGiveNoAnswerValues shows the "2" stored
    // when no page answers.
    QCOMPARE(data.m_qsLoginDomainMode, QStringLiteral("1"));
    QCOMPARE(data.m_qsLoginDomainList, QStringLiteral("example.com;corp.example.org"));
    QVERIFY(!data.m_bSetAsDefaultViewer);
}

// As in the reader edition in profile mode: no Installation Options page and no
// sub-page for advertisements, My Apps, iManage or login domains.
void tst_gathering::missingPagesGiveNoAnswerValues()
{
    DlgCustomizationTool_v2 window(false, CONFIGTYPE_PROFILE);
    window.Register(std::make_shared<AnsweringPage>(3,
                                                    QVariantMap{
                                                        {"checkBox_showStartPg", true},
                                                    },
                                                    nullptr));

    // Planted so that the checks below prove a reset. Without them the fields could simply have
    // kept their initial values.
    model().m_bIManageUseOAuth2 = true;
    model().m_qsLoginDomainList = QStringLiteral("example.com");
    model().m_bHideMyApps = true;
    window.ReloadEditorXmlData();

    const EditorXmlData& data = model();
    QVERIFY(data.m_bShowStartPage);
    QVERIFY(!data.m_bRemoveAdvertise);
    QVERIFY(!data.m_bHideMyApps);
    QVERIFY(!data.m_bIManageUseOAuth2);
    // The mode falls back to "2" and the domain list is emptied with it, so no old domains stay
    // behind.
    QCOMPARE(data.m_qsLoginDomainMode, QStringLiteral("2"));
    QVERIFY(data.m_qsLoginDomainList.isEmpty());
    QVERIFY(!data.m_bSetAsDefaultViewer);
    QCOMPARE(data.m_nFileAttachmentsMode, 0);
    QVERIFY(data.m_qsUnloadPluginArray.isEmpty());

    // Starts as true, so the false checked below must have been set by the call.
    bool bOk = true;
    // With no page answering, the result is an empty string, which alone could be mistaken for an
    // empty field. The flag tells the two cases apart.
    QCOMPARE(window.GetHandlerProperty<QString>(QStringLiteral("tableView_domains"), &bOk), QString());
    QVERIFY(!bOk);
    QVERIFY(window.GetHandlerProperty<bool>(QStringLiteral("checkBox_showStartPg"), &bOk));
    QVERIFY(bOk);
}

void tst_gathering::aipMapping_data()
{
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<bool>("hasPolicy");
    QTest::addColumn<int>("policy");

    // The stored policy is the option's index minus one: 1 gives 0 and 2 gives 1. Index 0, index
    // -1 and no answer all mean that no policy is set, and the number is then -1.
    QTest::newRow("Default") << QVariant(0) << false << -1;
    QTest::newRow("Disabled") << QVariant(1) << true << 0;
    QTest::newRow("Enabled") << QVariant(2) << true << 1;
    QTest::newRow("nothing selected") << QVariant(-1) << false << -1;
    // An invalid answer in the map looks the same to the window as a page that does not know the
    // name.
    QTest::newRow("no page") << QVariant() << false << -1;
}

void tst_gathering::aipMapping()
{
    QFETCH(QVariant, answer);
    QFETCH(bool, hasPolicy);
    QFETCH(int, policy);

    DlgCustomizationTool_v2 window(true, CONFIGTYPE_PACKAGE);
    window.Register(std::make_shared<AnsweringPage>(3, QVariantMap{{"cb_aip_options", answer}}, nullptr));
    // Starts from an enabled policy, so the rows without one show that both fields are cleared
    // together.
    model().m_bHasMIPCheckPolicy = true;
    model().m_nMIPCheckPolicyOnDocSave = 1;
    window.ReloadEditorXmlData();
    QCOMPARE(model().m_bHasMIPCheckPolicy, hasPolicy);
    QCOMPARE(model().m_nMIPCheckPolicyOnDocSave, policy);
}

void tst_gathering::invalidAndUnconvertibleAnswersAreSkipped()
{
    DlgCustomizationTool_v2 window(true, CONFIGTYPE_PACKAGE);
    // Page 1 is asked before page 3, so its useless answers are met first. One is invalid, and the
    // other is a rectangle that cannot become an int; neither may end the search, or page 3's good
    // values would never be reached.
    window.Register(std::make_shared<AnsweringPage>(1,
                                                    QVariantMap{
                                                        {"cb_hidemyapps", QVariant()},
                                                        {"cb_fileattachmentsMode", QRect(1, 2, 3, 4)},
                                                    },
                                                    nullptr));
    window.Register(std::make_shared<AnsweringPage>(3,
                                                    QVariantMap{
                                                        {"cb_hidemyapps", true},
                                                        {"cb_fileattachmentsMode", 1},
                                                    },
                                                    nullptr));

    window.ReloadEditorXmlData();
    QVERIFY(model().m_bHideMyApps);
    QCOMPARE(model().m_nFileAttachmentsMode, 1);
}

// The ribbon pages store their trees between the plugin list and the iManage option.
void tst_gathering::questionOrder()
{
    // Declared before the window so that it outlives the pages that write to it.
    QStringList log;
    DlgCustomizationTool_v2 window(true, CONFIGTYPE_PACKAGE);
    // Registered with the higher id first, while the expected log asks page 1 first: the order
    // follows the ids. The maps are empty so that no answer stops a search early and both pages
    // see each question.
    window.Register(std::make_shared<AnsweringPage>(4, QVariantMap(), &log));
    window.Register(std::make_shared<AnsweringPage>(1, QVariantMap(), &log));

    window.ReloadEditorXmlData();

    // These 13 steps, each reaching two pages, make 26 log entries. A new control in the gathering
    // needs its name here, at the place where it is asked.
    const QStringList expectedNames = {
        "checkBox_showStartPg",
        "checkBox_removeAdvertise",
        "cb_hidemyapps",
        "cb_fileattachmentsMode",
        "tt_defaultLaunchAttachmentPerms",
        "rb_disableopenfile_all",
        "cb_aip_options",
        "listWidget_pluginList",
        "OnBeforeSave",
        "cb_biManageLogin",
        "cb_allowed_whitelist",
        "tableView_domains",
        "cb_defaultpdf",
    };
    QStringList expected;
    for (const QString& qsName : expectedNames)
        expected << QStringLiteral("1:") + qsName << QStringLiteral("4:") + qsName;
    QCOMPARE(log, expected);
}

void tst_gathering::identityMadeOnceAndKept()
{
    DlgCustomizationTool_v2 window(true, CONFIGTYPE_PROFILE);
    window.Register(std::make_shared<AnsweringPage>(3, QVariantMap{{"cb_hidemyapps", true}}, nullptr));

    window.ReloadEditorXmlData();
    // A copy, not a reference, because the next reload writes to the same model and a reference
    // would then be compared with itself.
    const EditorXmlProfileInfo first = model().m_profileInfo;
    // Anchored at both ends and upper case only, so a UUID in braces or in lower case fails.
    const QRegularExpression uuidPattern(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    QVERIFY2(uuidPattern.match(first.m_qsUUID).hasMatch(), qPrintable(first.m_qsUUID));
    // The identifier is a prefix, a dot and the UUID. The next check makes sure that the prefix is
    // not empty.
    QVERIFY(first.m_qsIdentifier.endsWith(QStringLiteral(".") + first.m_qsUUID));
    QVERIFY(!first.m_qsIdentifier.startsWith(QStringLiteral(".")));

    // Gathering again must keep the identity: a configuration profile is replaced by one with the
    // same identifier, while a changed one would count as a different profile.
    window.ReloadEditorXmlData();
    QCOMPARE(model().m_profileInfo.m_qsIdentifier, first.m_qsIdentifier);
    QCOMPARE(model().m_profileInfo.m_qsUUID, first.m_qsUUID);
    QVERIFY(model().m_bHideMyApps);

    // A new identifier each time it is asked for.
    QString qsOtherUuid;
    // The UUID comes back through the argument and the full identifier as the result. Two calls
    // differ in the UUID but share the part before the first dot.
    const QString qsOther = CProfileGenerator::GenPayloadIdentifier(qsOtherUuid);
    QVERIFY(qsOtherUuid != first.m_qsUUID);
    QCOMPARE(qsOther.section(QLatin1Char('.'), 0, 0), first.m_qsIdentifier.section(QLatin1Char('.'), 0, 0));
}

QTEST_MAIN(tst_gathering)
#include "tst_gathering.moc"
