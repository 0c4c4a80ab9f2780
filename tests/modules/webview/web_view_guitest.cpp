// The Qt WebEngine view module, loaded as the program loads it: the empty page and an http
// page from 127.0.0.1 load; a local file is never opened. Run as root (as CI runs it), the
// engine starts without its sandbox instead of ending the process.

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <unistd.h>

#include <QLabel>

#include "gui/player/ModuleLoader.h"
#include "gui/player/PlayerArea.h"
#include "support/ChildProcess.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

using namespace pelnatro;

namespace {

constexpr int kDeadline = 60000;  // ms; only a hang runs into it

// The argument that makes this executable a program that shows the empty page and ends.
constexpr char kShowPageRole[] = "--show-empty-page";

int ShowEmptyPage() {
    QWidget host;
    WebView* view = CreateWebView(test::ProgramDir(), &host);
    QSignalSpy complete(view, &WebView::DownloadComplete);
    view->Navigate("about:blank");
    host.show();
    return complete.wait(kDeadline) ? 0 : 3;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

bool AnyRequestFor(const test::LoopbackServer& server, const std::string& path) {
    for (const std::string& request : server.Requests()) {
        if (request.rfind("GET " + path + " ", 0) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

class WebViewTest : public QObject {
    Q_OBJECT

private:
    test::LoopbackServer server_{{test::HttpAnswer(
        200, "text/html", "<html><head><title>Pelnatro page</title></head></html>")}};
    test::TempDir dir_;
    QWidget host_;
    WebView* view_ = nullptr;

    // Navigates to url and waits for the page's end of loading.
    void Load(const QString& url) {
        QSignalSpy complete(view_, &WebView::DownloadComplete);
        view_->Navigate(url);
        QTRY_VERIFY_WITH_TIMEOUT(complete.count() >= 1, kDeadline);
    }

    // A property of the browser widget inside the view (its address or its page's title).
    QVariant Shown(const char* property) const {
        for (QWidget* child : view_->findChildren<QWidget*>()) {
            if (child->metaObject()->indexOfProperty(property) >= 0 &&
                QByteArray(child->metaObject()->className()) == "QWebEngineView") {
                return child->property(property);
            }
        }
        return {};
    }

private slots:
    void initTestCase() {
        // A folder without the module: the message names the file and what to install.
        const test::TempDir empty;
        try {
            CreateWebView(empty.path(), &host_);
            QFAIL("a missing module was not reported");
        } catch (const ModuleError& error) {
            const std::string message = error.what();
            QVERIFY2(message.find((empty / kWebViewModule).string()) != std::string::npos &&
                         message.find("libqt6webenginewidgets6") != std::string::npos,
                     error.what());
        }
        {
            // The window's video area without the module: a web page ends nothing, the
            // area says why it cannot be shown.
            QWidget window;
            auto* area = new QWidget(&window);
            area->setGeometry(10, 10, 300, 200);
            PlayerArea player(empty.path(), area);
            player.Show();
            player.Navigate("http://127.0.0.1:9/page.html");
            QVERIFY(player.View() == nullptr);
            auto* failure = window.findChild<QLabel*>("WebBrowserFailure");
            QVERIFY(failure != nullptr && !failure->isHidden());
            QCOMPARE(failure->geometry(), area->geometry());
            QVERIFY2(player.ViewFailure().contains("libqt6webenginewidgets6"),
                     qPrintable(player.ViewFailure()));
            player.Hide();
            QVERIFY(failure->isHidden());
        }
        try {
            view_ = CreateWebView(test::ProgramDir(), &host_);
        } catch (const ModuleError& error) {
            QFAIL(error.what());
        }
        auto* layout = new QVBoxLayout(&host_);
        layout->addWidget(view_);
        host_.resize(400, 300);
        host_.show();
    }

    void rootRunsTheEngineWithoutItsSandbox() {
        // A program of its own, with no sandbox setting in its environment.
        const test::ProgramResult run =
            test::RunProgram(std::filesystem::read_symlink("/proc/self/exe"), {kShowPageRole},
                             test::WithEnvironment(test::EnvironmentWithout({"QTWEBENGINE_"})));
        QVERIFY2(run.exitCode == 0, run.err.c_str());
        const std::size_t warnings = Count(run.err, "without the web engine's sandbox");
        QCOMPARE(warnings, ::geteuid() == 0 ? std::size_t{1} : std::size_t{0});
    }

    void emptyPageLoads() {
        QSignalSpy begin(view_, &WebView::DownloadBegin);
        Load("about:blank");
        QCOMPARE(begin.count(), 1);
    }

    void httpPageLoads() {
        const QString url = QString::fromStdString(server_.Url("/page.html"));
        Load(url);
        QVERIFY(AnyRequestFor(server_, "/page.html"));
        QCOMPARE(Shown("url").toUrl(), QUrl(url));
        QCOMPARE(Shown("title").toString(), QString("Pelnatro page"));
    }

    void localFileIsNotOpened() {
        const std::filesystem::path page = dir_ / "page.html";
        test::WriteFile(page, "<html><head><title>Local</title></head></html>");
        Load(QString::fromStdString("file://" + page.string()));
        QCOMPARE(Shown("url").toUrl(), QUrl("about:blank"));
        QVERIFY(Shown("title").toString() != "Local");
    }
};

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc == 2 && std::string(argv[1]) == kShowPageRole) {
        return ShowEmptyPage();
    }
    WebViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "web_view_guitest.moc"
