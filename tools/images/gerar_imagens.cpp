// Draws the pictures the labels show: the service symbols, the franking marks
// of letters and printed matter, a small mark for the label corners and the
// sample customer logo of the test jobs. Plain shapes and large type, so that
// they stay legible on a 203 dpi thermal label.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

constexpr int kW = 600;  // 30 x 17.5 mm at about 500 dpi
constexpr int kH = 350;

QFont bold(int pixels) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(pixels);
    return f;
}

// Shrinks the type until the text fits the rectangle.
void fitText(QPainter& p, const QRectF& r, const QString& text, int pixels,
             int flags = Qt::AlignCenter) {
    QFont f = bold(pixels);
    while (pixels > 10) {
        f.setPixelSize(pixels);
        const QRectF need = QFontMetricsF(f).boundingRect(r, flags | Qt::TextWordWrap, text);
        if (need.width() <= r.width() && need.height() <= r.height())
            break;
        pixels -= 2;
    }
    p.setFont(f);
    p.drawText(r, flags | Qt::TextWordWrap, text);
}

QImage canvas(int w = kW, int h = kH) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

struct Servico {
    const char* arquivo;
    const char* nome;
    int forma;  // 0 arrow (express), 1 star (premium), 2 box (standard), 3 circle (economy)
    bool terceiraVia;
};

// A parcel service symbol: its shape on the left, its name on the right.
QImage simboloServico(const Servico& s) {
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 14));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(8, 8, kW - 16, kH - 16), 30, 30);
    const QRectF shape(30, 45, 230, 230);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    switch (s.forma) {
        case 0: {  // two forward chevrons
            for (int i = 0; i < 2; ++i) {
                QPainterPath a;
                const double x = shape.left() + i * 100;
                a.moveTo(x, shape.top());
                a.lineTo(x + 70, shape.top());
                a.lineTo(x + 140, shape.center().y());
                a.lineTo(x + 70, shape.bottom());
                a.lineTo(x, shape.bottom());
                a.lineTo(x + 70, shape.center().y());
                a.closeSubpath();
                p.drawPath(a);
            }
            break;
        }
        case 1: {  // a five-pointed star
            QPainterPath star;
            const QPointF c = shape.center();
            for (int i = 0; i < 10; ++i) {
                const double r = (i % 2 == 0) ? 115.0 : 48.0;
                const double a = -M_PI / 2 + i * M_PI / 5;
                const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
                i == 0 ? star.moveTo(pt) : star.lineTo(pt);
            }
            star.closeSubpath();
            p.drawPath(star);
            break;
        }
        case 2:  // a parcel
            p.drawRect(shape.adjusted(20, 40, -20, 0));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(shape.center().x() - 15, shape.top() + 40, 30, 190));
            p.setBrush(Qt::black);
            p.drawRect(QRectF(shape.left() + 5, shape.top() + 5, 220, 40));
            break;
        case 3:  // a ring
            p.setPen(QPen(Qt::black, 36));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(shape.adjusted(25, 25, -25, -25));
            break;
    }
    p.setPen(Qt::black);
    fitText(p, QRectF(270, 40, 310, s.terceiraVia ? 170 : 270), QString::fromUtf8(s.nome), 70);
    if (s.terceiraVia) {
        p.fillRect(QRectF(280, 220, 290, 90), Qt::black);
        p.setPen(Qt::white);
        fitText(p, QRectF(280, 220, 290, 90), QStringLiteral("3ª VIA"), 64);
    }
    return img;
}

// A franking mark: the frame of a postal franking with wavy cancellation
// lines and the service's name.
QImage chancela(const QString& nome) {
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 12));
    p.drawRect(QRectF(10, 10, kW - 20, kH - 20));
    p.setPen(QPen(Qt::black, 6));
    for (int i = 0; i < 3; ++i) {
        QPainterPath wave;
        const double y = 50 + i * 28;
        wave.moveTo(30, y);
        for (int x = 30; x <= kW - 30; x += 10)
            wave.lineTo(x, y + 10 * std::sin((x - 30) / 30.0));
        p.drawPath(wave);
    }
    p.setPen(Qt::black);
    fitText(p, QRectF(30, 140, kW - 60, 190), nome, 64);
    return img;
}

// The small envelope drawn in a corner of the labels.
QImage envelope() {
    QImage img = canvas(200, 100);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 8));
    p.drawRect(QRectF(20, 10, 160, 80));
    p.drawLine(QPointF(20, 10), QPointF(100, 60));
    p.drawLine(QPointF(180, 10), QPointF(100, 60));
    return img;
}

// The sample customer's logo used by the built-in test jobs.
QImage logoTeste() {
    QImage img = canvas(560, 340);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(20, 70, 200, 200));
    p.setPen(Qt::white);
    fitText(p, QRectF(20, 70, 200, 200), QStringLiteral("LT"), 110);
    p.setPen(Qt::black);
    fitText(p, QRectF(240, 60, 300, 150), QStringLiteral("LOJA TESTE"), 80,
            Qt::AlignLeft | Qt::AlignVCenter);
    p.setFont(bold(34));
    p.drawText(QRectF(240, 210, 300, 60), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("comércio"));
    return img;
}

bool save(const QImage& img, const QString& folder, const QString& name) {
    const QString path = folder + QLatin1Char('/') + name;
    // Black and white pictures: grey levels keep the files small, and JPEG
    // gets a quality that leaves no blotches around the type.
    const bool jpeg = name.endsWith(QLatin1String(".jpg"));
    const bool ok =
        img.convertToFormat(QImage::Format_Grayscale8).save(path, nullptr, jpeg ? 92 : -1);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gerar_imagens <img folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    bool ok = true;
    const Servico servicos[] = {
        {"Expressa.png", "EXPRESSA", 0, false},  {"Premium.png", "PREMIUM", 1, false},
        {"Standard.png", "STANDARD", 2, false},  {"Economico.png", "ECONÔMICO", 3, false},
        {"Standard3v.png", "STANDARD", 2, true}, {"Expressa3v.png", "EXPRESSA", 0, true},
        {"Cargo.png", "CARGO", 2, false},
    };
    for (const Servico& s : servicos)
        ok = save(simboloServico(s), folder, QString::fromLatin1(s.arquivo)) && ok;
    const std::pair<const char*, const char*> chancelas[] = {
        {"Carta.jpg", "CARTA"},
        {"inormal.jpg", "IMPRESSO NORMAL"},
        {"iurgente.jpg", "IMPRESSO URGENTE"},
        {"mdbasica.jpg", "MALA DIRETA BÁSICA"},
        {"mdespecial.jpg", "MALA DIRETA ESPECIAL"},
        {"mdurgente.jpg", "MALA DIRETA URGENTE"},
        {"mddomiciliaria.jpg", "MALA DIRETA DOMICILIÁRIA"},
    };
    for (const auto& [arquivo, nome] : chancelas)
        ok = save(chancela(QString::fromUtf8(nome)), folder, QString::fromLatin1(arquivo)) && ok;
    ok = save(envelope(), folder, QStringLiteral("LogoPequeno.png")) && ok;
    ok = save(logoTeste(), folder, QStringLiteral("logo_teste.png")) && ok;
    return ok ? 0 : 1;
}
