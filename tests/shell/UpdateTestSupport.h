#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <mutex>
#include <string>
#include <vector>

#include "engine/ProgramEnd.h"
#include "engine/ProgramState.h"
#include "engine/Settings.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "shell/UpdateCheck.h"
#include "tests/platform/HttpTestServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempInstall.h"

namespace qlk::test {

// A stand-in for the maker's update server: both list pages, each with the
// first line (or whole body) set by the test. The server records every page
// asked for.
class UpdateServer {
public:
    struct Page {
        int status = 200;
        std::string body;
        std::string contentType = "text/plain";
    };

    UpdateServer() {
        server_.server().Get(R"(/atualiza/(index64|index)\.php)",
                             [this](const httplib::Request& request, httplib::Response& response) {
                                 const std::lock_guard lock(mutex_);
                                 const Page& page =
                                     request.matches[1] == "index64" ? list64_ : plain_;
                                 response.status = page.status;
                                 response.set_content(page.body, page.contentType);
                             });
        server_.start();
    }

    void setList64(Page page) {
        const std::lock_guard lock(mutex_);
        list64_ = std::move(page);
    }
    void setPlainList(Page page) {
        const std::lock_guard lock(mutex_);
        plain_ = std::move(page);
    }

    QString base() const { return server_.url(QStringLiteral("/atualiza")); }
    // The pages asked for, with their queries.
    std::vector<std::string> pagesSeen() const {
        std::vector<std::string> pages;
        for (const auto& seen : server_.seen()) {
            pages.push_back(seen.path);
        }
        return pages;
    }

private:
    HttpTestServer server_;
    std::mutex mutex_;
    Page list64_;
    Page plain_;
};

// A temporary installation whose program folder holds (or lacks) the
// updater, started from another folder (as from the menu: the home folder), with an update server
// on 127.0.0.1, the boxes scripted and the updater's start and the program's end recorded.
class UpdateFixture : public ::testing::Test {
protected:
    struct Launch {
        QString program;
        QStringList arguments;
    };

    void SetUp() override {
        ASSERT_TRUE(workDir_.isValid());
        previousDir_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(workDir_.path()));
        engine::GravaIni(QStringLiteral("URLs"), QStringLiteral("UrlAtualizador"), updates.base());
        engine::GravaIni(QStringLiteral("Atualizacoes"), QStringLiteral("CodigoProduto"),
                         QStringLiteral("12345678"));
        shell::setUpdaterStarter([this](const QString& program, const QStringList& args) {
            if (!startFailure.isEmpty()) {
                throw platform::ProcessStartError(startFailure);
            }
            launches.push_back({program, args});
        });
        engine::setProgramEndHandler([this] { ++endRequests; });
    }

    void TearDown() override {
        shell::setUpdaterStarter({});
        engine::setProgramEndHandler({});
        QDir::setCurrent(previousDir_);
    }

    // The program folder as the program sees it, with a trailing "/".
    QString programDir() const { return platform::programFolder(); }

    void placeUpdater() {
        QFile updater(programDir() + QStringLiteral("AtualizadorQLK"));
        ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
        updater.write("#!/bin/sh\n");
    }

    QString notFoundText() const {
        return QStringLiteral("O Atualizador do QLK Não Foi Localizado (") + programDir() +
               QStringLiteral("AtualizadorQLK). Será necessário Re-instalar o Sistema");
    }

    TempInstall install;
    ScriptedDialogs boxes;
    UpdateServer updates;
    std::vector<Launch> launches;
    QString startFailure;  // set: the recorded start fails with this message
    int endRequests = 0;

private:
    QTemporaryDir workDir_;
    QString previousDir_;
};

}  // namespace qlk::test
