// The installation: `cmake --install` into a DESTDIR gives the program folder
// and the desktop files, the desktop hands job files to QLK, and the Debian
// package holds exactly what the install puts down.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMimeDatabase>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

const QString kProgramFolder = QStringLiteral(QLK_INSTALL_PREFIX);
const QString kDesktopData = QStringLiteral(QLK_DESKTOP_DATA_DIR);

struct ToolRun {
    int status = -1;
    QString output;
};

ToolRun run(const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return {-1, program + QStringLiteral(" did not start")};
    // A wait for the tool, not a measurement.
    process.waitForFinished(300000);
    const QString output = QString::fromLocal8Bit(process.readAll());
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {status, output};
}

// Every file and folder under `root`, as "relative/path" -> "d" or "f" plus
// the permission bits in octal.
QMap<QString, QString> tree(const QString& root) {
    QMap<QString, QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const auto mode = QFile::permissions(info.filePath());
        int bits = 0;
        const std::pair<QFile::Permission, int> table[] = {
            {QFile::ReadOwner, 0400}, {QFile::WriteOwner, 0200}, {QFile::ExeOwner, 0100},
            {QFile::ReadGroup, 040},  {QFile::WriteGroup, 020},  {QFile::ExeGroup, 010},
            {QFile::ReadOther, 04},   {QFile::WriteOther, 02},   {QFile::ExeOther, 01},
        };
        for (const auto& [flag, bit] : table)
            bits |= mode.testFlag(flag) ? bit : 0;
        entries.insert(QDir(root).relativeFilePath(info.filePath()),
                       QString(info.isDir() ? QStringLiteral("d") : QStringLiteral("f")) +
                           QString::number(bits, 8));
    }
    return entries;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESTDIR"), destdir());
        const ToolRun install =
            run(QStringLiteral(QLK_CMAKE),
                {QStringLiteral("--install"), QStringLiteral(QLK_BUILD_DIR)}, environment);
        ASSERT_EQ(install.status, 0) << install.output.toStdString();
    }

    QString destdir() const { return dir.filePath(QStringLiteral("raiz")); }
    QString installed(const QString& absolute) const { return destdir() + absolute; }
    QString program(const QString& relative) const {
        return installed(kProgramFolder + QLatin1Char('/') + relative);
    }

    QTemporaryDir dir;
};

TEST_F(InstallTest, ProgramFolderHoldsTheProgramsAndTheirFolders) {
    QMap<QString, QString> expected = {
        {"QLK", "f755"},
        {"AtualizadorQLK", "f755"},
        {"relatorios", "d755"},
        {"img", "d755"},
    };
    // ini/, TempDM/ and pdf/ are the package set-up's (packaging/debian/postinst),
    // which gives them to the group: nothing the installation writes is a
    // package file.
    // Every shipped template and image, byte for byte as in the sources.
    for (const char* folder : {"relatorios", "img"}) {
        const QString source = QStringLiteral(QLK_SOURCE_DIR "/") + QLatin1String(folder);
        const auto files = tree(source);
        ASSERT_FALSE(files.isEmpty()) << folder;
        for (auto it = files.begin(); it != files.end(); ++it) {
            const QString name = QLatin1String(folder) + QLatin1Char('/') + it.key();
            expected.insert(name, it.value().startsWith('d') ? "d755" : "f644");
            if (it.value().startsWith('f')) {
                EXPECT_EQ(readAll(program(name)), readAll(source + QLatin1Char('/') + it.key()))
                    << name.toStdString();
            }
        }
    }
    EXPECT_EQ(tree(installed(kProgramFolder)), expected);

    // The installed programs are the built ones, unchanged (a signature is
    // their last bytes).
    EXPECT_EQ(readAll(program("QLK")), readAll(QStringLiteral(QLK_PROGRAM)));
    EXPECT_EQ(readAll(program("AtualizadorQLK")), readAll(QStringLiteral(QLK_UPDATER)));
}

TEST_F(InstallTest, DesktopEntryStartsQlkWithTheJobFile) {
    const QString entry = installed(kDesktopData + "/applications/qlk.desktop");
    const QStringList lines = QString::fromUtf8(readAll(entry)).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.value(0), "[Desktop Entry]");
    const auto value = [&](const QString& key) {
        for (const QString& line : lines)
            if (line.startsWith(key + QLatin1Char('=')))
                return line.mid(key.size() + 1);
        return QString();
    };
    EXPECT_EQ(value("Type"), "Application");
    EXPECT_EQ(value("Name"), "QLK");
    EXPECT_EQ(value("Exec"), kProgramFolder + "/QLK %f");
    // Started from the menu, QLK runs in its own folder, not the home folder.
    EXPECT_EQ(value("Path"), kProgramFolder);
    EXPECT_EQ(value("MimeType"), "application/x-qlk;");
    EXPECT_TRUE(value("Comment").startsWith("Imprime etiquetas postais"));
    EXPECT_EQ(value("Icon"), "qlk");
    EXPECT_TRUE(
        QFileInfo::exists(installed(kDesktopData + "/icons/hicolor/scalable/apps/qlk.svg")));

    const ToolRun check = run(QStringLiteral("desktop-file-validate"), {entry});
    EXPECT_EQ(check.status, 0) << check.output.toStdString();
    EXPECT_TRUE(check.output.isEmpty()) << check.output.toStdString();
}

// The desktop's own tools, looking only at the installed files: a job file is
// of QLK's type, and QLK's entry is what opens that type.
TEST_F(InstallTest, JobFilesOpenWithQlk) {
    const QString share = installed(kDesktopData);
    ToolRun step = run(QStringLiteral("update-mime-database"), {share + "/mime"});
    ASSERT_EQ(step.status, 0) << step.output.toStdString();
    step = run(QStringLiteral("update-desktop-database"), {share + "/applications"});
    ASSERT_EQ(step.status, 0) << step.output.toStdString();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_DIRS", share);
    environment.insert("XDG_DATA_HOME", dir.filePath("home/.local/share"));
    environment.insert("XDG_CONFIG_HOME", dir.filePath("home/.config"));
    environment.insert("XDG_CONFIG_DIRS", dir.filePath("etc/xdg"));
    environment.remove("XDG_CURRENT_DESKTOP");
    environment.remove("DESKTOP_SESSION");
    const ToolRun query =
        run(QStringLiteral("xdg-mime"), {"query", "default", "application/x-qlk"}, environment);
    EXPECT_EQ(query.status, 0) << query.output.toStdString();
    EXPECT_EQ(query.output.trimmed(), "qlk.desktop");

    // The file type as a desktop reads it from the MIME database (Qt reads it
    // as GLib and KDE do); nothing else in this process has used it yet.
    qputenv("XDG_DATA_DIRS", share.toLocal8Bit());
    const QMimeDatabase types;
    const QMimeType type =
        types.mimeTypeForFile("/tmp/pedido 12.qlk", QMimeDatabase::MatchExtension);
    EXPECT_EQ(type.name(), "application/x-qlk");
    EXPECT_TRUE(type.inherits("application/xml"));
    EXPECT_EQ(types.mimeTypeForFile("ETIQUETAS.QLK", QMimeDatabase::MatchExtension).name(),
              "application/x-qlk");
    EXPECT_EQ(type.comment(), "QLK print job");
}

TEST_F(InstallTest, DebianPackageHoldsTheInstalledLayout) {
    const QString packages = dir.filePath("pacote");
    const ToolRun pack = run(QStringLiteral(QLK_CPACK),
                             {"--config", QStringLiteral(QLK_BUILD_DIR "/CPackConfig.cmake"), "-G",
                              "DEB", "-B", packages});
    ASSERT_EQ(pack.status, 0) << pack.output.toStdString();
    const QStringList debs = QDir(packages).entryList({"qlk_*.deb"}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << debs.join(' ').toStdString();
    const QString deb = QDir(packages).filePath(debs.first());
    EXPECT_TRUE(debs.first().startsWith(QStringLiteral("qlk_" QLK_VERSION "_")))
        << debs.first().toStdString();

    // dpkg-deb -c: "drwxr-xr-x root/root 0 date time ./path/"
    const ToolRun contents = run(QStringLiteral("dpkg-deb"), {"-c", deb});
    ASSERT_EQ(contents.status, 0) << contents.output.toStdString();
    QMap<QString, QString> listed;
    for (const QString& line : contents.output.split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
        ASSERT_GE(fields.size(), 6) << line.toStdString();
        QString path = fields.last();
        if (path == "./")
            continue;
        path = path.mid(2);
        if (path.endsWith('/'))
            path.chop(1);
        EXPECT_EQ(fields[1], "root/root") << line.toStdString();
        const QString mode = fields[0];
        int bits = 0;
        for (int i = 0; i < 9; ++i)
            bits = bits * 2 + (mode[i + 1] != '-' ? 1 : 0);
        listed.insert(path, QString(mode[0] == 'd' ? "d" : "f") + QString::number(bits, 8));
    }
    // All that is installed, but for the folders every Debian system has,
    // which the package leaves to the machine: dpkg would remove them with it.
    QMap<QString, QString> expected = tree(destdir());
    for (const char* standard : {"opt", "usr", "usr/share", "usr/share/doc"}) {
        EXPECT_FALSE(listed.contains(QLatin1String(standard))) << standard;
        expected.remove(QLatin1String(standard));
    }
    EXPECT_EQ(listed, expected);

    ToolRun field = run(QStringLiteral("dpkg-deb"), {"-f", deb, "Depends"});
    for (const char* needed :
         {"libqt6printsupport6", "libzint", "libzip4", "libcurl4", "libssl3", "qt6-qpa-plugins",
          "qt6-translations-l10n", "fonts-urw-base35", "acl"})
        EXPECT_TRUE(field.output.contains(QLatin1String(needed))) << needed;
    field = run(QStringLiteral("dpkg-deb"), {"-f", deb, "Version"});
    EXPECT_EQ(field.output.trimmed(), QLK_VERSION);

    // The package gives the program folder to the group qlk when it is set up.
    const QString control = dir.filePath("control");
    ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {"-e", deb, control}).status, 0);
    const QString postinst = QString::fromUtf8(readAll(control + "/postinst"));
    EXPECT_TRUE(postinst.contains("folder='" + kProgramFolder + "'"));
    EXPECT_TRUE(QFileInfo(control + "/postinst").isExecutable());
}

}  // namespace
