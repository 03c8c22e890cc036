/*
 * Tests the template and logo downloads against a local HTTP server whose routes each answer in
 * one way: complete, redirected, server error, cut short, stalled, or oversized with or without an
 * announced length. The fixture registers the routes, starts the server, points the setting
 * UrlSite at it and shortens the client's wait. Each test then checks which files the temporary
 * installation holds. The destructor puts the standard wait limit back, so the 700 ms limit does
 * not carry over into later tests.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/Downloads.h"
#include "engine/Settings.h"
#include "platform/Http.h"
#include "tests/platform/HttpTestServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempInstall.h"

namespace qlk::engine {
namespace {

class DownloadsTest : public ::testing::Test {
protected:
    DownloadsTest() {
        auto& s = server.server();
        // Zebra.lrf is the only template route that answers complete with status 200; every other
        // template route is an answer the download must refuse.
        s.Get("/downloads/relatoriosQLK/Zebra.lrf", [](const auto&, auto& res) {
            res.set_content("<template/>", "application/octet-stream");
        });
        s.Get("/downloads/relatoriosQLK/Moved.lrf", [](const auto&, auto& res) {
            // A 301 pointing at the good template: the first test expects no Moved.lrf, so a
            // redirect never leads to a saved file.
            res.status = 301;
            res.set_header("Location", "/downloads/relatoriosQLK/Zebra.lrf");
        });
        s.Get("/downloads/relatoriosQLK/Broken.lrf", [](const auto&, auto& res) {
            res.status = 500;
            res.set_content("server error page", "text/html");
        });
        s.Get("/downloads/relatoriosQLK/Cut.lrf", [](const auto&, auto& res) {
            // Promises more than it sends, then closes.
            res.set_content_provider(1000, "application/octet-stream",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         // The provider announces 1000 bytes but writes only 6 at
                                         // offset 0 and then returns false, so the body ends short
                                         // of its length.
                                         if (offset == 0) {
                                             sink.write("<templ", 6);
                                             return true;
                                         }
                                         return false;
                                     });
        });
        s.Get("/downloads/relatoriosQLK/Slow.lrf", [this](const auto&, auto& res) {
            // Blocks until server.release(); the 700 ms wait limit set below makes the client give
            // up first.
            server.waitForRelease();
            res.set_content("late", "text/plain");
        });
        s.Post("/qlk/logo_usr/cliente.png",
               [](const auto&, auto& res) { res.set_content("PNGDATA", "image/png"); });
        s.Post("/downloads/imgQLK/Expressa.png",
               [](const auto&, auto& res) { res.set_content("SYMBOL", "image/png"); });
        // Bodies past what a template or an image may be, with their length
        // announced or streamed without one.
        const auto huge = [](bool announced) {
            return [announced](const auto&, auto& res) {
                const auto chunk = [](size_t offset, size_t, httplib::DataSink& sink) {
                    static const std::string block(64 * 1024, 'x');
                    // Each call writes 64 KiB; past 64 MiB of offset the stream stops, which
                    // bounds the server's work should the client keep reading.
                    if (offset > 64 * 1024 * 1024)
                        return false;  // the client must have given up long before
                    sink.write(block.data(), block.size());
                    return true;
                };
                if (announced)
                    res.set_content_provider(64 * 1024 * 1024, "application/octet-stream", chunk);
                else
                    res.set_chunked_content_provider(
                        "application/octet-stream",
                        [chunk](size_t offset, httplib::DataSink& sink) {
                            return chunk(offset, 0, sink);
                        });
            };
        };
        s.Get("/downloads/relatoriosQLK/Huge.lrf", huge(true));
        s.Get("/downloads/relatoriosQLK/Endless.lrf", huge(false));
        s.Post("/downloads/imgQLK/Huge.png", huge(true));
        s.Post("/downloads/imgQLK/Endless.png", huge(false));
        server.start();
        // Template downloads are addressed through the setting UrlSite, so it must name the test
        // server.
        GravaIni("URLs", "UrlSite", server.url(""));
        // Short enough that the Slow route's stall ends the read quickly within the test.
        platform::HttpClient::setDefaultWaitLimit(std::chrono::milliseconds(700));
    }
    ~DownloadsTest() override {
        platform::HttpClient::setDefaultWaitLimit(platform::HttpClient::standardWaitLimit);
    }

    test::TempInstall install;
    test::HttpTestServer server;
};

TEST_F(DownloadsTest, TemplatesAreSavedOnlyFromACompleteOkAnswer) {
    BaixarRelatorio("Zebra.lrf");
    EXPECT_EQ(install.readFile("relatorios/Zebra.lrf"), "<template/>");
    // Missing.lrf has no route at all, so the server has nothing to serve for it.
    for (const char* name : {"Missing.lrf", "Moved.lrf", "Broken.lrf", "Cut.lrf", "Slow.lrf"}) {
        BaixarRelatorio(name);
        EXPECT_FALSE(install.exists(QString("relatorios/") + name)) << name;
    }
    // Lets the stalled Slow handler finish before the folder is listed.
    server.release();
    // Nothing but the good template, no temporary leftovers.
    EXPECT_EQ(QDir(install.path("relatorios")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Zebra.lrf"});
    // The first request recorded is the Zebra fetch: a plain GET over HTTP/1.0.
    EXPECT_EQ(server.seen().front().method, "GET");
    EXPECT_EQ(server.seen().front().version, "HTTP/1.0");
}

TEST_F(DownloadsTest, AFailedDownloadKeepsAnEarlierFile) {
    // The cut download must not replace or truncate a file already at its name.
    install.writeFile("relatorios/Cut.lrf", "good old template");
    BaixarRelatorio("Cut.lrf");
    EXPECT_EQ(install.readFile("relatorios/Cut.lrf"), "good old template");
}

// A body past the limit is refused as it arrives: no file, no leftover, and
// an earlier file of the name stays whole.
TEST_F(DownloadsTest, BodiesPastTheLimitLeaveNothing) {
    install.writeFile("img/Endless.png", "earlier picture");
    for (const char* name : {"Huge.lrf", "Endless.lrf"}) {
        BaixarRelatorio(name);
    }
    for (const char* name : {"Huge.png", "Endless.png"}) {
        BaixarLogo(name, server.url("/downloads/imgQLK/"));
    }
    // AllEntries with Hidden also catches temporary files and folders, so the listing must come
    // back empty.
    EXPECT_TRUE(QDir(install.path("relatorios"))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
    EXPECT_EQ(QDir(install.path("img")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Endless.png"});
    EXPECT_EQ(install.readFile("img/Endless.png"), "earlier picture");
}

// A link planted at a name the download takes is never written through: the
// file it points at keeps its bytes.
TEST_F(DownloadsTest, ALinkAtTheNameIsNeverWrittenThrough) {
    install.writeFile("alvo.txt", "not yours");
    QDir().mkpath(install.path("relatorios"));
    QDir().mkpath(install.path("img"));
    // Links planted at both download targets; afterwards they must still be links and alvo.txt
    // must keep its bytes.
    ASSERT_TRUE(QFile::link(install.path("alvo.txt"), install.path("relatorios/Zebra.lrf")));
    ASSERT_TRUE(QFile::link(install.path("alvo.txt"), install.path("img/Expressa.png")));
    BaixarRelatorio("Zebra.lrf");
    BaixarLogo("Expressa.png", server.url("/downloads/imgQLK/"));
    EXPECT_EQ(install.readFile("alvo.txt"), "not yours");
    EXPECT_TRUE(QFileInfo(install.path("relatorios/Zebra.lrf")).isSymLink());
    EXPECT_TRUE(QFileInfo(install.path("img/Expressa.png")).isSymLink());
}

TEST_F(DownloadsTest, LogosComeFromTheGivenFolderOrTheCustomerFolder) {
    BaixarLogo("Expressa.png", server.url("/downloads/imgQLK/"));
    EXPECT_EQ(install.readFile("img/Expressa.png"), "SYMBOL");

    // The customer folder is asked for the name with its extension in lower
    // case; the file keeps the caller's name.
    BaixarLogo("Cliente.PNG", "", "cliente.PNG");
    EXPECT_EQ(install.readFile("img/Cliente.PNG"), "PNGDATA");
    // "cliente.PNG" is asked for as "cliente.png", while the saved file is named Cliente.PNG.
    EXPECT_EQ(server.seen().back().path, "/qlk/logo_usr/cliente.png");
    EXPECT_EQ(server.seen().back().method, "POST");

    // A logo download also creates img and its subfolders img/wurm and img/tolm.
    for (const char* folder : {"img", "img/wurm", "img/tolm"}) {
        EXPECT_TRUE(QFileInfo(install.path(folder)).isDir()) << folder;
    }
}

TEST_F(DownloadsTest, NamesWithSeparatorsAreNeverUsed) {
    // The request count before the loop; every refused name must add no request.
    const size_t before = server.seen().size();
    for (const char* name : {"../evil.png", "a/b.png", "a\\b.png", ".", ".."}) {
        BaixarLogo(name, server.url("/downloads/imgQLK/"));
        BaixarLogo("logo.png", "", name);
        BaixarRelatorio(name);
    }
    EXPECT_EQ(server.seen().size(), before);
    EXPECT_FALSE(QFileInfo::exists(install.path("evil.png")));
    // img/tolm still exists as a folder although every name was refused before any request.
    EXPECT_TRUE(QFileInfo(install.path("img/tolm")).isDir());
}

}  // namespace
}  // namespace qlk::engine
