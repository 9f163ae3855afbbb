// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProfileCommands.h"

#include "app/ConnectionController.h"
#include "connection/ManageProfilesDialog.h"
#include "connection/SaveProfileDialog.h"
#include "db/DbError.h"
#include "profiles/Keyring.h"
#include "profiles/ProfileSource.h"
#include "ui/Interaction.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

using profiles::FoundPassword;
using profiles::KeyringAnswer;
using profiles::LoginKind;
using profiles::Profile;

// The store file lives under configHome/tarnwell/. m_book is built from m_store and m_session, so
// both must be declared before it in the class: members initialise in declaration order.
ProfileCommands::ProfileCommands(QWidget *window, ConnectionController *controller, QMenu *menu,
                                 const QString &configHome)
    : QObject(window), m_window(window), m_controller(controller), m_menu(menu),
      m_store(QDir(configHome).filePath(QStringLiteral("tarnwell/") + profiles::ProfileStore::FileName)),
      m_book(m_store, m_session)
{
    // Lets the controller list and connect saved connections through this object. The destructor
    // hands it empty functions so that it does not call into a destroyed object.
    m_controller->setSavedConnections([this] { return profileNames(); },
                                      [this](const QString &name) { connectProfile(name); });
    // Every command that changes the store emits profilesChanged, and that rebuilds the menu from
    // scratch.
    connect(this, &ProfileCommands::profilesChanged, this, &ProfileCommands::rebuildMenu);
    rebuildMenu();
}

ProfileCommands::~ProfileCommands()
{
    m_controller->setSavedConnections({}, {});
}

// Names come in the store's own order.
QStringList ProfileCommands::profileNames() const
{
    QStringList names;
    for (const Profile &p : m_store.profiles())
        names.append(p.name);
    return names;
}

void ProfileCommands::rebuildMenu()
{
    m_menu->clear();
    // Each handler is a member-function pointer. Commands report failure by throwing db::DbError,
    // and each one runs inside ui::guarded.
    const auto add = [this](const char *name, const QString &text, const QString &tip, auto handler) {
        QAction *action = m_menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setStatusTip(tip);
        connect(action, &QAction::triggered, this, [this, handler] { ui::guarded([this, handler] { (this->*handler)(); }); });
        return action;
    };
    QAction *save = add("SaveConnectionAs", tr("Save Current Connection As..."),
                        tr("Keep the connection in effect under a name, its password in the keyring"),
                        &ProfileCommands::SaveCurrentConnectionAs);
    // Something to save only once connected; asked when the menu opens.
    connect(m_menu, &QMenu::aboutToShow, save, [this, save] { save->setEnabled(!m_controller->connectionString().isEmpty()); });
    add("ManageConnections", tr("Manage Connections..."), tr("Edit, rename, delete or test the saved connections"),
        &ProfileCommands::ManageConnections);
    add("ImportSettingsFile", tr("Import SQLBackend.ini"),
        tr("Save the settings file's connection as a saved connection, its password in the keyring"),
        &ProfileCommands::ImportSettingsFile);
    const QStringList recent = m_store.recent();
    if (!recent.isEmpty())
        m_menu->addSeparator();
    for (int i = 0; i < recent.size(); ++i) {
        const QString name = recent.at(i);
        QString shown = name;
        // Doubling '&' shows a name literally instead of turning the next letter into a mnemonic.
        // The "&N" prefix makes the digit the accelerator. For example, recent ["prod", "A&B"]
        // gives the entries "&1 prod" and "&2 A&&B".
        shown.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction *action = m_menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        action->setObjectName(QStringLiteral("RecentConnection%1").arg(i + 1));
        action->setStatusTip(tr("Connect with \"%1\"").arg(name));
        connect(action, &QAction::triggered, this,
                [this, name] { ui::guarded([this, name] { connectProfile(name); }); });
    }
}

void ProfileCommands::setSettingsFile(std::function<QString()> path,
                                      std::function<QString(const QString &)> removePassword)
{
    m_settingsPath = std::move(path);
    m_removeSettingsPassword = std::move(removePassword);
}

// Turns the settings file's connection into a saved connection. It may then move the password into
// the keyring and remove it from the file, asking the user at each step.
void ProfileCommands::ImportSettingsFile()
{
    ui::Interaction &ask = ui::Interaction::instance();
    const QString path = m_settingsPath ? m_settingsPath() : QString();
    // Throws when no path is supplied or the path is not a regular file.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw db::DbError(tr("There is no SQLBackend.ini to import."));
    // Built with an empty name. The server name is offered as the default name, and cancelling the
    // prompt saves nothing.
    profiles::ProfileWithPassword made = profiles::profileFromSettingsFile(QString(), path);
    bool ok = false;
    const QString name = ask.getText(m_window, tr("Import SQLBackend.ini"), tr("Name of the saved connection:"),
                                     made.profile.server, &ok);
    if (!ok)
        return;
    made.profile.name = name;
    // Importing under an existing name keeps that connection's options and replaces its other
    // fields from the file.
    if (const auto old = m_store.find(name))
        made.profile.options = old->options;
    // Only a SQL login with a non-empty password is offered the move. Declining saves the
    // connection with an empty password.
    const bool hasPassword = made.profile.login == LoginKind::SqlLogin && !made.password.isEmpty();
    const bool move = hasPassword
        && ask.messageDlg(tr("Move the password of SQLBackend.ini into the desktop's keyring?"),
                          ui::MsgType::Confirmation, QMessageBox::Yes | QMessageBox::No, m_window)
            == QMessageBox::Yes;
    const auto outcome = m_book.save(made.profile, move ? made.password : QString());
    if (!outcome.error.isEmpty())
        throw db::DbError(outcome.error);
    emit profilesChanged();
    if (!outcome.note.isEmpty()) {
        // Kept in memory only: the file's password is the one copy that lasts, so it stays.
        ui::showNotice(outcome.note);
        return;
    }
    // Removal from the file is offered only after the password went into the keyring without a
    // note.
    if (!move
        || ask.messageDlg(tr("The password is in the keyring now. Remove it from %1 as well? The file's own "
                             "start-up connection then has no password.")
                              .arg(QDir::toNativeSeparators(path)),
                          ui::MsgType::Confirmation, QMessageBox::Yes | QMessageBox::No, m_window)
            != QMessageBox::Yes)
        return;
    // The remover returns an empty string on success and a message otherwise.
    if (const QString failure = m_removeSettingsPassword(path); !failure.isEmpty())
        throw db::DbError(tr("%1 could not be changed: %2").arg(QFileInfo(path).fileName(), failure));
}

void ProfileCommands::SaveCurrentConnectionAs()
{
    const connection::BackendSettings &fields = m_controller->settings();
    if (m_controller->connectionString().isEmpty())
        throw db::DbError(tr("There is no connection to save yet."));
    const Profile current = m_controller->currentProfile();
    // Offers the current profile's name, or the server name when there is none.
    SaveProfileDialog dialog(fields.SQLServerName, current.name.isEmpty() ? fields.SQLServerName : current.name,
                             m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Saving under an existing name updates that entry and keeps the fields not set below, such as
    // its options.
    Profile p = m_store.find(dialog.name()).value_or(Profile());
    p.name = dialog.name();
    p.server = fields.SQLServerName;
    // Only the exact string "YES" means Kerberos; any other value is a SQL login, with the user
    // name kept.
    p.login = fields.UseWindowsAuthentication == QLatin1String("YES") ? LoginKind::Kerberos : LoginKind::SqlLogin;
    p.user = p.login == LoginKind::SqlLogin ? fields.loginName() : QString();
    p.database = m_controller->currentDataBase();
    p.colour = dialog.colour();
    // Kerberos logins are saved with an empty password.
    const auto outcome = m_book.save(p, p.login == LoginKind::SqlLogin ? fields.SQLPassword : QString());
    if (!outcome.error.isEmpty())
        throw db::DbError(outcome.error);
    if (!outcome.note.isEmpty())
        ui::showNotice(outcome.note);
    // Recorded as recently used before the controller adopts it, so the rebuilt menu lists it
    // among the recent connections.
    m_store.noteUsed(p.name);
    m_controller->adoptProfile(p);
    emit profilesChanged();
}

// profilesChanged is emitted whatever the dialog's outcome, since it may have edited, renamed or
// deleted entries. A connection picked in the dialog is connected afterwards.
void ProfileCommands::ManageConnections()
{
    ManageProfilesDialog dialog(m_book, m_controller->loginTimeout(), m_window);
    dialog.exec();
    emit profilesChanged();
    if (!dialog.chosen().isEmpty())
        connectProfile(dialog.chosen());
}

void ProfileCommands::connectProfile(const QString &name)
{
    m_store.reload(); // another window or tarnwell-query may have changed it
    const auto profile = m_store.find(name);
    if (!profile)
        throw db::DbError(tr("There is no connection named \"%1\".").arg(name));
    // When found.from is Nowhere, a keyring failure is raised as an error. Otherwise the user is
    // asked, and cancelling returns before any connection attempt.
    const FoundPassword found = profiles::findPassword(*profile, QString(), &m_session);
    QString password = found.password;
    if (found.from == FoundPassword::From::Nowhere) {
        if (found.keyring.status == KeyringAnswer::Status::Failed)
            throw db::DbError(tr("The keyring did not give the password: %1").arg(found.keyring.error));
        bool ok = false;
        password = ui::Interaction::instance().getPassword(
            m_window, tr("Password"), tr("Password of %1 on %2:").arg(profiles::loginName(*profile), profile->server),
            &ok);
        if (!ok)
            return;
    }
    m_controller->connectProfile(*profile, password);
    // Kept only once the server took it, so that a mistyped password is not kept.
    if (found.from == FoundPassword::From::Nowhere) {
        const auto outcome = m_book.keepPassword(profile->name, password);
        if (!outcome.error.isEmpty())
            throw db::DbError(outcome.error);
        if (!outcome.note.isEmpty())
            ui::showNotice(outcome.note);
    }
    // Marked as used and the menu rebuilt, whether the password came from the keyring or was
    // typed.
    m_store.noteUsed(profile->name);
    emit profilesChanged();
}
