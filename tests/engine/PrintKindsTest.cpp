#include <gtest/gtest.h>

#include <QSet>

#include "engine/PrintKinds.h"
#include "tests/support/QtPrinters.h"

namespace qlk::engine {
namespace {

// Valid kinds run from 1 to 48 without 27, which gives 47 rows, and the lookup returns null for
// every other number probed here, including -1, 0, 49 and 50.
TEST(PrintKinds, FortySevenKindsAndSixtyFiveTemplates) {
    const std::span<const PrintKind> rows = todosTipos();
    const int count = int(rows.size());
    EXPECT_EQ(count, 47);
    for (int kind = -1; kind <= 50; ++kind) {
        const bool expected = kind >= 1 && kind <= 48 && kind != 27;
        EXPECT_EQ(tipoImpressao(kind) != nullptr, expected) << kind;
    }
    // Each row's tipo must be strictly greater than the one before, which also rules out two rows
    // for one kind.
    for (int i = 1; i < count; ++i) {
        EXPECT_LT(rows[i - 1].tipo, rows[i].tipo);
    }
    const QStringList names = todosModelos();
    EXPECT_EQ(names.size(), 65);
    // Names differ by case only where they are distinct files.
    EXPECT_TRUE(names.contains("Ect4xFolha.lrf"));
    EXPECT_TRUE(names.contains("Ect4xFolhaR2.lrf"));
    // The list's comparisons are case-sensitive, so these spellings count as separate entries in
    // the 65.
    EXPECT_TRUE(names.contains("ECT4xFolhaM2R2.lrf"));
    EXPECT_TRUE(names.contains("ECT4Folha.lrf"));
}

// One expected choice. ensured holds every template the choice must make sure of, in order, and
// the last one is the template that prints; object is the report object's name.
struct ChoiceCase {
    int kind;
    std::uint16_t state;
    QStringList ensured;
    const char* object;
};

// Kind 1 shows how the flags combine. The marketplace flag alone changes nothing (Zebra.lrf both
// times), but together with the new-model flags it picks a marketplace template. kSmallLabel
// switches both the template (Ect10x10R2 instead of Ect10x15R2) and the object (Zebra instead of
// ZebraLogo).
TEST(PrintKinds, TemplateChoice) {
    const ChoiceCase cases[] = {
        {1, kSmallLabel, {"Zebra.lrf"}, "Zebra"},
        {1, kSmallLabel | kMarketplace, {"Zebra.lrf"}, "Zebra"},
        {1,
         kSmallLabel | kAnyNewModels | kFirstNewModels | kMarketplace,
         {"ZebraMercadoLivre.lrf"},
         "Zebra"},
        {1, kSmallLabel | kAnyNewModels | kFirstNewModels, {"Ect10x10R2.lrf"}, "Zebra"},
        {1, kAnyNewModels | kFirstNewModels, {"Ect10x15R2.lrf"}, "ZebraLogo"},
        {1, kAnyNewModels | kSecondNewModels, {"Ect10x15M2R2.lrf"}, "ZebraLogo"},
        {1, kAnyNewModels, {"ZebraLogo.lrf"}, "ZebraLogo"},  // both models on
        {1,
         kAnyNewModels | kFirstNewModels | kMarketplace,
         {"ZebraMercadoEnvios.lrf"},
         "ZebraLogo"},
        {1, 0, {"ZebraLogo.lrf"}, "ZebraLogo"},
        {2, kTwoLetterAcronym, {"ARDigital3Digitos.lrf", "ARDigital2Digitos.lrf"}, "ARDataMatrix"},
        {2, 0, {"ARDigital3Digitos.lrf"}, "ARDataMatrix"},
        {9,
         kAnyNewModels | kSecondNewModels | kMarketplace,
         {"ECT4FolhaMercadoLivre.lrf"},
         "ECT4Folha"},
        {9, kAnyNewModels | kFirstNewModels, {"Ect4xFolhaR2.lrf"}, "ECT4Folha"},
        {9, kAnyNewModels | kSecondNewModels, {"ECT4xFolhaM2R2.lrf"}, "ECT4Folha"},
        {10, kAnyNewModels | kFirstNewModels, {"ECT6FolhaM2R2.lrf"}, "ECT6Folha"},
        {10, 0, {"ECT6Folha.lrf"}, "ECT6Folha"},
        {15, kDeclarationFourPerSheet, {"EctCttCarta.lrf", "EctCtd4xFolha.lrf"}, "DiscConteudo"},
        {18, kMarketplace, {"EctCtt10x15.lrf", "ZebraMercadoEnviosConteudos.lrf"}, "DiscConteudo"},
        {38, kSmallLabel | kNoInvoiceItems, {"Brontel10x10.lrf"}, "Zebra"},
        {38, kNoInvoiceItems, {"Brontel10x15.lrf"}, "ZebraLogo"},
        {38, 0, {"BrontelItens10x15.lrf"}, "ZebraLogo"},
        {41, kSmallLabel, {"BrontelIntegrado10x10.lrf"}, "Zebra"},
        {42, kNoInvoiceItems, {"BrontelIntegrado4xFolha.lrf"}, "ECT4Folha"},
        {47, 0, {"ARCompacto10x15.lrf"}, "ZebraLogo"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // The dereference needs a kind that is in the table; every kind listed here is between 1
        // and 48 and is not 27.
        const TemplateChoice chosen = escolheModelos(*tipoImpressao(c.kind), c.state);
        EXPECT_EQ(chosen.garantir, c.ensured);
        // usado is always the last ensured name. Where two names are ensured (kinds 2, 15 and 18),
        // the first only has to exist.
        EXPECT_EQ(chosen.usado, c.ensured.last());
        EXPECT_EQ(chosen.objeto, c.object);
    }
}

// The label printer's paper measured as the kinds measure it, and what the
// size decides: the small templates below 13 high, and the size rules.
TEST(PrintKinds, LabelSizeFromThePrintersPaper) {
    struct Case {
        double widthMm, heightMm;
        int dpi;
        int width, height;
        bool small;
    };
    const Case cases[] = {
        {100, 150, 203, 10, 15, false},
        {100, 150, 300, 10, 15, false},
        {100, 100, 203, 10, 10, true},
        {101.6, 152.4, 203, 10, 16, false},  // 4 x 6 in: 15 under a factor of 2.54
        {100, 125, 203, 10, 13, false},      // exactly 13 high is not small
        {100, 120, 203, 10, 12, true},
        {150, 100, 203, 15, 10, true},
        {144, 100, 203, 15, 10, true},  // 14 wide under a factor of 2.54
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.widthMm) + " x " + std::to_string(c.heightMm) + " mm at " +
                     std::to_string(c.dpi));
        // The test converts millimetres to pixels itself, so the function sees only pixels and
        // dpi. For example, 100 mm at 203 dpi is 799.2 px, which gives 10 units; 100 x 150 at 300
        // dpi also gives 10 x 15, so the resolution cancels out.
        const LabelSize size =
            medidaEtiqueta(c.widthMm / 25.4 * c.dpi, c.heightMm / 25.4 * c.dpi, c.dpi);
        EXPECT_EQ(size.largura, c.width);
        EXPECT_EQ(size.altura, c.height);
        // Only the height is passed, so a 15 x 10 landscape label counts as small, and 13 is the
        // first height that does not.
        EXPECT_EQ(etiquetaPequena(size.altura), c.small);
    }
}

// AtLeast10x15 takes the sizes as given, so 15 x 10 fails. The EitherWay rule also accepts the
// turned label but still rejects 14 x 10 and 10 x 10. AtLeast15High ignores the width (9 x 15
// passes), while AtLeast10x15Only rejects that same 9 x 15.
TEST(PrintKinds, SizeRules) {
    struct Case {
        SizeRule rule;
        int width, height;
        bool accepted;
    };
    const Case cases[] = {
        {SizeRule::AnySize, 10, 10, true},
        {SizeRule::AtLeast10x15, 10, 15, true},
        {SizeRule::AtLeast10x15, 15, 10, false},
        {SizeRule::AtLeast10x15, 10, 14, false},
        {SizeRule::AtLeast10x15EitherWay, 15, 10, true},
        {SizeRule::AtLeast10x15EitherWay, 14, 10, false},
        {SizeRule::AtLeast10x15EitherWay, 10, 16, true},
        {SizeRule::AtLeast10x15EitherWay, 10, 10, false},
        {SizeRule::AtLeast15High, 9, 15, true},
        {SizeRule::AtLeast15High, 10, 14, false},
        {SizeRule::AtLeast10x15Only, 10, 15, true},
        {SizeRule::AtLeast10x15Only, 9, 15, false},
        {SizeRule::AtLeast13High, 10, 13, true},
        {SizeRule::AtLeast13High, 10, 12, false},
    };
    for (const Case& c : cases) {
        // The failure message names the rule by its integer value after an R.
        EXPECT_EQ(aceitaTamanho(c.rule, c.width, c.height), c.accepted)
            << "rule R" << int(c.rule) << ", " << c.width << " x " << c.height;
    }
}

TEST(PrintKinds, EveryReportObjectOfAKindExists) {
    // Collecting the names into a set collapses any repeats, so the 16 counts distinct names only.
    QSet<QString> objects;
    for (const ReportObjectEntry& o : objetosRelatorio()) {
        objects.insert(o.nome);
    }
    EXPECT_EQ(objects.size(), 16);
    const std::span<const PrintKind> rows = todosTipos();
    const int count = int(rows.size());
    for (int i = 0; i < count; ++i) {
        // A row whose object is not among them reports its tipo.
        EXPECT_TRUE(objects.contains(rows[i].objeto)) << rows[i].tipo;
    }
}

}  // namespace
}  // namespace qlk::engine
