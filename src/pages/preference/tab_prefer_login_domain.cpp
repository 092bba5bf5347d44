/*
 * Edits a list of login domains and the choice between allowing and denying them. The rows of
 * m_pModel hold the entries. The Add path and LoadSettings both test a text with IsLoginDomain and
 * then hand it to AppendDomain, which skips a text already listed. DomainListValue turns the rows
 * back into one text joined by semicolons, the form that LoadSettings splits.
 */
#include "pages/preference/tab_prefer_login_domain.h"
#include "ui_tab_prefer_login_domain.h"

#include "common/prompts/CPrompts.h"
#include "settings/EditorXmlData.h"
#include "settings/LoginDomains.h"

#include <QAction>
#include <QButtonGroup>
#include <QColor>
#include <QHeaderView>
#include <QPalette>
#include <QPersistentModelIndex>
#include <QStandardItemModel>

tab_prefer_login_domain::tab_prefer_login_domain(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::tab_prefer_login_domain)
    , m_pModel(new QStandardItemModel(0, 1, this))
    , m_pModeGroup(new QButtonGroup(this))
{
    m_ui->setupUi(this);
    // A QWidget subclass paints the background of its style sheet only with this.
    setAttribute(Qt::WA_StyledBackground, true);

    // The line edit's colours are set here, not in its style sheet: a style
    // sheet colour would also draw the placeholder sample like an entry.
    QPalette palette = m_ui->lineEdit_domain->palette();
    // The palette is a copy of the field's own, so the roles not set here keep their colours. The
    // placeholder has the entry colour at alpha 0x80, about half opaque.
    palette.setColor(QPalette::Text, QColor(0x13, 0x13, 0x13));
    palette.setColor(QPalette::PlaceholderText, QColor(0x13, 0x13, 0x13, 0x80));
    m_ui->lineEdit_domain->setPalette(palette);

    m_pModel->setHorizontalHeaderLabels({tr("Domain List")});
    m_ui->tableView_domains->setModel(m_pModel);
    QHeaderView* pHeader = m_ui->tableView_domains->horizontalHeader();
    pHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pHeader->setFixedHeight(24);
    m_ui->tableView_domains->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    // The exclusive group makes the two modes behave as one choice: checking either button
    // unchecks the other.
    m_pModeGroup->setExclusive(true);
    m_pModeGroup->addButton(m_ui->cb_allowed_whitelist);
    m_pModeGroup->addButton(m_ui->cb_disallowed_blacklist);

    connect(m_ui->btn_add_domain, &QPushButton::clicked, this, &tab_prefer_login_domain::on_btn_add_domain_clicked);
    connect(m_ui->lineEdit_domain, &QLineEdit::returnPressed, this,
            &tab_prefer_login_domain::on_btn_add_domain_clicked);
    connect(m_ui->btn_remove_domains, &QPushButton::clicked, this,
            &tab_prefer_login_domain::on_btn_remove_domains_clicked);
    // The keyboard's way to Remove: the arrows choose a row, Delete (Backspace on a Mac
    // keyboard) removes it.
    auto* pRemove = new QAction(this);
    pRemove->setShortcuts(QKeySequence::keyBindings(QKeySequence::Delete) << QKeySequence(Qt::Key_Backspace));
    // With the widget context the shortcut fires only while the table itself has the focus, so
    // Backspace in the line edit still deletes a character.
    pRemove->setShortcutContext(Qt::WidgetShortcut);
    m_ui->tableView_domains->addAction(pRemove);
    connect(pRemove, &QAction::triggered, this, &tab_prefer_login_domain::on_btn_remove_domains_clicked);
}

// Defined here, where the generated form class is complete, because QScopedPointer needs the full
// type to delete it.
tab_prefer_login_domain::~tab_prefer_login_domain() = default;

QVariant tab_prefer_login_domain::DomainListValue() const
{
    // An empty table is a valid value, the empty text. Rows that are all without text give an
    // invalid QVariant below, so a caller can tell the two cases apart.
    if (m_pModel->rowCount() == 0)
        return QVariant(QString());

    QStringList domains;
    for (int nRow = 0; nRow < m_pModel->rowCount(); ++nRow) {
        const QStandardItem* pItem = m_pModel->item(nRow, 0);
        if (!pItem)
            continue;
        const QString qsDomain = pItem->text();
        if (!qsDomain.isEmpty())
            domains.append(qsDomain);
    }
    if (domains.isEmpty())
        return QVariant();
    return QVariant(domains.join(QLatin1Char(';')));
}

void tab_prefer_login_domain::LoadSettings(const EditorXmlData& data)
{
    // Only the exact text "1" selects the allow-list; an empty or other value falls to the
    // deny-list. The wanted button is checked rather than the other one unchecked, since an
    // exclusive group does not let its checked button be cleared.
    if (data.m_qsLoginDomainMode == QLatin1String("1"))
        m_ui->cb_allowed_whitelist->setChecked(true);
    else
        m_ui->cb_disallowed_blacklist->setChecked(true);

    // An import replaces the list: keeping earlier rows under the new mode would turn
    // allowed domains into denied ones.
    m_pModel->removeRows(0, m_pModel->rowCount());
    // Empty parts are skipped, so "@a.com;;@b.com;" gives two entries. A part that fails
    // IsLoginDomain is dropped without a message.
    const QStringList parts = data.m_qsLoginDomainList.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& qsPart : parts) {
        if (IsLoginDomain(qsPart))
            AppendDomain(qsPart);
    }
}

void tab_prefer_login_domain::on_btn_add_domain_clicked()
{
    // Only the ends of the whole input are trimmed: in "@a.com; @b.com" the second part keeps its
    // leading space and is tested with it. Blank input gives no parts, so nothing is added and no
    // message appears.
    const QStringList parts = m_ui->lineEdit_domain->text().trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // All parts are tested before the first is added. One bad part leaves both the table and the
    // typed text as they were, ready to be corrected.
    for (const QString& qsPart : parts) {
        if (!IsLoginDomain(qsPart)) {
            CPrompts::ShowResult(this, QMessageBox::Warning, tr("The entered domain name does not match."));
            return;
        }
    }

    m_ui->lineEdit_domain->clear();
    for (const QString& qsPart : parts)
        AppendDomain(qsPart);
}

void tab_prefer_login_domain::on_btn_remove_domains_clicked()
{
    // Persistent indexes follow the rows still to remove as earlier ones go.
    const QModelIndexList selected = m_ui->tableView_domains->selectionModel()->selectedRows(0);
    QList<QPersistentModelIndex> rows;
    for (const QModelIndex& index : selected)
        rows.append(QPersistentModelIndex(index));
    // With rows 1 and 3 selected, removing row 1 moves the other index to row 2, which is then the
    // row removed.
    for (const QPersistentModelIndex& index : rows) {
        if (index.isValid())
            m_pModel->removeRow(index.row());
    }
}

void tab_prefer_login_domain::AppendDomain(const QString& qsDomain)
{
    // The comparison respects case, so "@A.com" and "@a.com" can stand side by side, while
    // "@a.com;@a.com" typed at once adds a single row.
    if (!m_pModel->findItems(qsDomain, Qt::MatchExactly | Qt::MatchCaseSensitive, 0).isEmpty())
        return;
    m_pModel->appendRow(new QStandardItem(qsDomain));
}
