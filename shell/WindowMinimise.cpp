#include "shell/WindowMinimise.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace qlk::shell {
namespace {

// The Motif hints: flags, functions, decorations, input mode, status.
constexpr std::uint32_t kCamposMotif = 5;
constexpr std::uint32_t kHaFuncoes = 1U << 0;        // MWM_HINTS_FUNCTIONS
constexpr std::uint32_t kTodasExceto = 1U << 0;      // MWM_FUNC_ALL: all but those listed
constexpr std::uint32_t kFuncaoMinimizar = 1U << 3;  // MWM_FUNC_MINIMIZE

struct FreeReply {
    void operator()(void* resposta) const { std::free(resposta); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

}  // namespace

void permiteMinimizar(const QWidget& janela) {
    // Only on the X11 platform: others (offscreen) may answer for X11 with
    // no connection of their windows' own.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || x11 == nullptr ||
        x11->connection() == nullptr || janela.windowHandle() == nullptr) {
        return;
    }
    xcb_connection_t* conexao = x11->connection();
    const auto id = static_cast<xcb_window_t>(janela.winId());
    static constexpr char kNome[] = "_MOTIF_WM_HINTS";
    const Reply<xcb_intern_atom_reply_t> atomo(xcb_intern_atom_reply(
        conexao, xcb_intern_atom(conexao, 0, sizeof(kNome) - 1, kNome), nullptr));
    if (!atomo) {
        return;
    }
    const Reply<xcb_get_property_reply_t> atual(xcb_get_property_reply(
        conexao, xcb_get_property(conexao, 0, id, atomo->atom, atomo->atom, 0, kCamposMotif),
        nullptr));
    if (!atual || atual->format != 32 ||
        xcb_get_property_value_length(atual.get()) <
            static_cast<int>(kCamposMotif * sizeof(std::uint32_t))) {
        return;  // no hints: every action is allowed
    }
    std::uint32_t dicas[kCamposMotif];
    std::memcpy(dicas, xcb_get_property_value(atual.get()), sizeof(dicas));
    if ((dicas[0] & kHaFuncoes) == 0 || (dicas[1] & kTodasExceto) != 0 ||
        (dicas[1] & kFuncaoMinimizar) != 0) {
        return;
    }
    dicas[1] |= kFuncaoMinimizar;
    xcb_change_property(conexao, XCB_PROP_MODE_REPLACE, id, atomo->atom, atomo->atom, 32,
                        kCamposMotif, dicas);
    xcb_flush(conexao);
}

}  // namespace qlk::shell
