#!/usr/bin/env python3
"""Writes every report template of relatorios/ from the document families below.

One layout per family (postal label 10x15, label 10x10, return receipt, content
declaration, simplified invoice, registered letter, the maker's own labels); the
sheet variants only arrange it (scaled into 2 x 2 or 2 x 3 cells, or beside
another family's layout), so a change to a label is made once, here.

Units are tenths of a millimetre (see report/TEMPLATE_FORMAT.md). Run from the
repository root:  python3 tools/templates/gerar_modelos.py [output folder]
(default relatorios/). The output is committed: the build never runs this
script, and scripts/check-generated.sh fails when the committed templates are
not what it writes.
"""

import math
import os
import sys
from xml.sax.saxutils import escape, quoteattr

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "relatorios")


# --------------------------------------------------------------------------
# Objects


class Obj:
    def __init__(self, kind, name, x, y, w, h, content="", **attrs):
        self.kind, self.name = kind, name
        self.x, self.y, self.w, self.h = x, y, w, h
        self.content = content
        self.attrs = attrs

    def scaled(self, s, dx=0, dy=0, prefix=""):
        a = dict(self.attrs)
        if "size" in a:
            a["size"] = round(a["size"] * s, 1)
        if "lineWidth" in a and a["lineWidth"] > 0:
            a["lineWidth"] = max(1, round(a["lineWidth"] * s))
        o = Obj(self.kind, prefix + self.name, round(self.x * s) + dx, round(self.y * s) + dy,
                round(self.w * s), round(self.h * s), self.content, **a)
        return o

    def xml(self):
        parts = [f'<{self.kind} name={quoteattr(self.name)} x="{self.x}" y="{self.y}" '
                 f'width="{self.w}" height="{self.h}"']
        for k, v in self.attrs.items():
            if isinstance(v, bool):
                v = "1" if v else "0"
            parts.append(f" {k}={quoteattr(str(v))}")
        if self.content:
            return "".join(parts) + ">" + escape(self.content) + f"</{self.kind}>"
        return "".join(parts) + "/>"


# The fill rules move and size objects by designer pixels, 96 to the inch
# (report/TEMPLATE_FORMAT.md): the neighbour strip moves the recipient and the
# sender down 36 pixels, 95 units.
def px(n):
    return round(n * 254 / 96)


VIZ = px(36)

# The observations and the recipient's lines that a line of the fill must
# hold whole: 40 capitals of an observation take 40 mm at 5 points.
NARROW = "Arial Narrow"

# Height of one line of type: about 5 units per point (the line spacing of
# Arial's metric twin on Linux, Nimbus Sans, is 1.39 em).
LINE = 5.0


def face_lines(n, size):
    """The height of `n` lines of `size` points with nothing to spare: Nimbus
    Sans sets a line 4.9 units a point high."""
    return math.ceil(n * size * 4.9) + 1


def observations_beside(heading, size):
    """The three observations of 40 capitals each on two lines of narrow
    type beside the recipient's `heading`, from the rule above it to the
    label's right margin."""
    x = heading.x + heading.w + 10
    return T("txtObservacoes", x, heading.y - 2, 975 - x, face_lines(2, size),
             "[vol_obs1] [vol_obs2] [vol_obs3]", size=size, wrap=True, font=NARROW)


def least(scale):
    """The smallest type a layout printed at `scale` may carry: 5 points as
    drawn."""
    size = math.ceil(50 / scale) / 10
    return int(size) if size == int(size) else size


def T(name, x, y, w, h, content, size=8, **a):
    """A text box. A box whose lines are fixed (no word wrap) is made tall
    enough for them, so that no fixed text is cut at the bottom."""
    # A CEP printed from its column looks as on postal documents, 01310-200.
    content = content.replace("[des_cep]", "[des_cep|cep]").replace("[rem_cep]", "[rem_cep|cep]")
    # A caption prints only with its value ("Contrato:", "CPF/CNPJ:", "kg"
    # and the like stay off the page when their fields are blank).
    a.setdefault("omitEmpty", True)
    if not a.get("wrap"):
        need = int((content.count("\n") + 1) * size * LINE) + 3
        h = max(h, need)
    return Obj("text", name, x, y, w, h, content, size=size, **a)


def P(name, x, y, w, h, **a):
    return Obj("picture", name, x, y, w, h, **a)


def B(name, x, y, w, h, data, kind="code128", **a):
    return Obj("barcode", name, x, y, w, h, data, type=kind, **a)


def L(name, x, y, w, h=0, lineWidth=3):
    return Obj("line", name, x, y, w, h, lineWidth=lineWidth)


def R(name, x, y, w, h, lineWidth=3, **a):
    return Obj("box", name, x, y, w, h, lineWidth=lineWidth, **a)


def title_bar(name, x, y, w, h, text, size=8, **a):
    """A heading printed white on black, as the postal forms mark their blocks."""
    return T(name, x, y, w, h, text, size=size, bold=True, colour="#ffffff", fill="#000000",
             valign="center", **a)


# --------------------------------------------------------------------------
# Pages and arrangements

A4 = (210, 297)


class Layout:
    """A family layout: its objects in a cell of w x h units."""

    def __init__(self, w, h, objs):
        self.w, self.h, self.objs = w, h, objs

    def scaled(self, s):
        return Layout(round(self.w * s), round(self.h * s), [o.scaled(s) for o in self.objs])

    def beside(self, other, dx=0, dy=0, prefix=""):
        """Another layout's objects placed at (dx, dy) of this one."""
        moved = [o.scaled(1, dx, dy, prefix) for o in other.objs]
        return Layout(max(self.w, dx + other.w), max(self.h, dy + other.h), self.objs + moved)


def write(name, layout, page=(100, 150), cols=1, rows=1, margins=(0, 0), orientation="portrait"):
    names = [o.name for o in layout.objs]
    dup = {n for n in names if names.count(n) > 1}
    if dup:
        sys.exit(f"{name}: repeated object names {sorted(dup)}")
    ml, mt = margins
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<report version="1">',
             f'  <page width="{page[0]}" height="{page[1]}" orientation="{orientation}" '
             f'marginLeft="{ml}" marginTop="{mt}" marginRight="0" marginBottom="0"/>',
             f'  <band width="{layout.w}" height="{layout.h}" columns="{cols}" rows="{rows}">']
    lines += ["    " + o.xml() for o in layout.objs]
    lines += ["  </band>", "</report>", ""]
    with open(os.path.join(OUT, name), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines))
    return name


def one_per_label(name, layout):
    return write(name, layout, page=(layout.w / 10, layout.h / 10))


def sheet(name, layout, cols, rows, page=A4):
    """Cells centred on the sheet; the cell keeps the layout's own size."""
    ml = (page[0] * 10 - cols * layout.w) // 2
    mt = (page[1] * 10 - rows * layout.h) // 2
    # Letter paper (the PDF page printer) is 18 mm shorter than A4: keep the
    # grid high on the page so that it fits both.
    mt = max(0, min(mt, 40, (2794 - rows * layout.h) // 2))
    return write(name, layout, page=page, cols=cols, rows=rows, margins=(ml, mt))


SHEET4 = 0.93


def four_per_sheet(name, layout):
    # A 10 x 15 layout at 93 %: 2 x 2 cells of 93 x 139.5 mm, as large as a
    # letter-size page allows (the fill sets some type sizes itself).
    return sheet(name, layout.scaled(SHEET4), 2, 2)


SHEET6 = 0.9


def six_per_sheet(name, layout):
    # A 10 x 10 layout at 90 %: 2 x 3 cells of 90 x 90 mm.
    return sheet(name, layout.scaled(SHEET6), 2, 3)


# --------------------------------------------------------------------------
# Shared blocks

SERVICE_PICTURES = [("Expressa", "Expressa.png"), ("Economico", "Economico.png"),
                    ("Standard", "Standard.png"), ("Premium", "Premium.png")]

# The sender's address, with its CEP, on every document that goes by post: a
# parcel that cannot be delivered goes back to it. A part in braces is left
# out with its separator when its field is blank (report/TEMPLATE_FORMAT.md),
# so that a sender of name and CEP alone prints no dangling ", -  - /".
REM_STREET = "[rem_log]{, [rem_nro]}{ [rem_cpl]}"
REM_CITY = "[rem_cep]{  [rem_cid]}{ / [rem_uf]}"
SENDER = REM_STREET + "\n[rem_brr]\n" + REM_CITY


def sender_line(cep="", docs=False):
    """The sender's name and address in one paragraph; `cep` is the CEP's
    caption; `docs` adds the tax document and state registration after the
    name."""
    return ("[rem_nom]" + ("{ - CNPJ/CPF: [rem_doc]}{  IE: [rem_ie]}" if docs else "") +
            "{ - [rem_log]}{, [rem_nro]}{ [rem_cpl]}{ - [rem_brr]}{ - " + cep +
            "[rem_cep]}{  [rem_cid]}{ / [rem_uf]}")



# The recipient as the templates print it from the columns, care-of line
# included; the CEP line apart where a handler rewrites the block without it.
RECIPIENT_LINES = "[des_nom]\n[des_acd]\n[des_log] [des_cpl]\n[des_brr]"
RECIPIENT_CEP = "[des_cep]{  [des_cid]}{ / [des_uf]}"
RECIPIENT_FULL = RECIPIENT_LINES + "\n" + RECIPIENT_CEP


def service_symbol(x, y, w, h, old_model):
    """The service symbol: four fixed pictures (one shows) on the old models;
    the record's own symbol picture (a franking mark of letters and printed
    matter among them) on every model, in the same place."""
    objs = []
    if old_model:
        for name, file in SERVICE_PICTURES:
            objs.append(P(name, x, y, w, h, file="img/" + file))
    objs.append(P("SimboloRemessa", x, y, w, h))
    return objs


def tracking(x, y, w, big=16, bar_h=150):
    """The tracking code in large type with its Code 128 bar code."""
    text_h = int(big * LINE) + 3
    return [T("txtRastreio", x, y, w, text_h, "[ect_reg]", size=big, bold=True, align="center"),
            B("CodBarras", x + 40, y + text_h, w - 80, bar_h, "[ect_reg]")]


def receiver_lines(x, y, w, size=6):
    return [T("txtRecebedor", x, y, w, 0,
              "Recebedor: __________  Assinatura: __________  Doc.: ________",
              size=size)]


def sender_block(x, y, w, address_w=None, size=6, prefix="", k=1.0):
    """REMETENTE bar, the sender's name (two lines at most) and address. The
    postal labels' names are those the neighbour strip moves; a `prefix`
    keeps another document's block in place. `k` makes the block taller for
    larger type."""
    address_w = address_w or w
    return [title_bar(prefix + "TitRem", x, y, 250, 32, "REMETENTE", size=7),
            T(prefix + "txtNomRem", x + 260, y, w - 260, round(66 * k), "[rem_nom]", size=size,
              bold=True, wrap=True),
            T(prefix + "txtEndRem", x, y + round(68 * k), address_w, round(126 * k), SENDER,
              size=size, wrap=True)]


def marketplace_row(x, y, w, size=5):
    """The marketplace's stock unit, quantity and buyer on one line, in
    narrow type: the buyer's nickname or e-mail takes the larger part, so
    that an address of some 55 capitals shows whole."""
    narrow = {"font": "Arial Narrow"}
    return [T("mlivre_sku", x, y, w * 30 // 100, 0, "SKU: [mlivre_sku]", size=size, **narrow),
            T("mlivre_quantidade", x + w * 30 // 100, y, w * 10 // 100, 0,
              "Qtd: [mlivre_quantidade]", size=size, **narrow),
            T("mlivre_des_nick_email", x + w * 40 // 100, y, w * 60 // 100, 0,
              "[mlivre_des_nick_email]", size=size, align="right", **narrow)]


# The simplified invoice's own lines, printed alike on the invoice alone and
# on the labels that carry it: number, series and date (the title stays
# without them), the authorisation protocol, the sender's tax document and
# state registration, the recipient's tax document and the invoice value.
DANFE_TITLE = ("DANFE SIMPLIFICADO{   NF-e [not_num]}{   Série [not_ser]}"
               "{   [data_notafiscal]}")
PROTOCOL = "Protocolo de autorização: [protocolo_autorizacao]"
REM_DOCS = "{CNPJ/CPF: [rem_doc]}{   IE: [rem_ie]}"
DES_DOC = "CNPJ/CPF: [des_doc]"
VALUE = "Valor total da nota: R$ [not_vlr]"
# The items' heading with their totals (its title also without items), and
# one line per item.
ITEMS_HEAD = "ITENS DA NOTA{   Qtd total: [disc_total_qntd]}{   Valor: R$ [disc_total_valor]}"


def item_rows(n):
    return "\n".join(f"[disc_qntd_{i}] x [disc_cont_{i}]   R$ [disc_valor_{i}]"
                     for i in range(1, n + 1))


def danfe_strip(x, y, w, bar_h=75, size=6, key_size=6, line=None):
    """The invoice part of the integrated labels: the black band with number,
    series and date, the access key beside the authorisation protocol, and
    the key's bar code (each text row `line` high when given). Returns the
    objects and the height they take."""
    band = line or int(size * LINE) + 3
    key = line or int(key_size * LINE) + 3
    # Rows of a given height keep it (each holds its one line).
    fit = {"wrap": True} if line else {}
    key_w = w * 60 // 100
    # The title prints also without the number, series and date.
    return [title_bar("txtTituloDanfe", x, y, w, band, DANFE_TITLE, size=size, omitEmpty=False,
                      **fit),
            T("txtChave", x, y + band + 1, key_w, key, "[chave_acesso]", size=key_size,
              font="DejaVu Sans Mono", **fit),
            T("txtProtocolo", x + key_w + 10, y + band + 1, w - key_w - 10, key,
              "Protocolo: [protocolo_autorizacao]", size=size, align="right",
              font="Arial Narrow", **fit),
            B("CodChave", x, y + band + 1 + key, w, bar_h, "[chave_acesso]")], \
        band + 1 + key + bar_h


# --------------------------------------------------------------------------
# Family: postal label 10 x 15 (ECT4FolhaEnterRect)


# Top and height of the franking mark when its type is larger than 5 points:
# right under the service's two lines, which the fill sets at 9 points also
# on a scaled label.
FRANKING_LOW = (260, 60)

# The 4-per-sheet recipient block below its text: the CEP line and the five
# observation lines beside the CEP bar code, clear of the box's bottom rule.
QUARTER_BLOCK = 44 + 2 + 38 + 2 + 135 + 6


def postal_label(model="new", marketplace=False, atm=False, m2=False, plain=False,
                 receiver=True, sender=True, integrated=False, scale=1.0, notes=False,
                 more_lines=0, short_head=False, notes_room=0):
    """model "old": the four service pictures and txtData; "new": the
    record's service symbol. Both have the neighbour strip, shown when the
    recipient block and the sender are drawn VIZ lower.
    Without `receiver` the recipient block moves up into the receiver line's
    place; without `sender` the label ends after the recipient (integrated
    documents put their own part from `h_used` on). `integrated` makes the
    upper part shorter for the labels that carry a second document, and
    leaves the observation box to that document, unless `notes` asks for it
    beside the CEP bar code (the date line with it). `scale` is the scale the
    label is printed at: the recipient block holds the fill's 8-point type
    (seven lines) at that scale too. `short_head` sets the integrated
    label's tracking code and invoice lines smaller, leaving the document
    under it that much more room. `notes_room` makes the recipient's box
    that much taller under the CEP line, for observations in larger type."""
    old = model == "old"
    # Seven lines of 8 points once scaled; the narrower box of the 90 % and
    # 80 % labels wraps the care-of line and the address once more, and so
    # does the name on the 4-per-sheet label, whose observations then stand
    # beside the CEP bar code from the city's second line on. `more_lines`
    # gives the block that much more room (units once scaled).
    quarter = scale == SHEET4 and not integrated
    # The marketplace's and the posting agency's rows, at 5 points as drawn.
    row_size = least(scale) if quarter else 5
    row_h = int(row_size * LINE) + 3 if quarter else 28
    dest_h = max(296, round((281 if scale > 0.9 and not quarter else 322) / scale)) + round(
        more_lines / scale)
    o = []
    # Row 1, left: logo, mark, numbering, the operator's name and envelope.
    # The customer's logo comes from the record only: a label without one
    # must not show somebody else's.
    o.append(P("UsrLogo", 30, 30, 290, 120))
    o.append(T("txtEtqSigla", 30, 152, 150, 73, "[EtqSigla]", size=14, bold=True,
               align="center", valign="center", frame=True))
    o.append(T("txtNroEtq", 190, 152, 130, 0, "Nº [NroEtq]", size=8, bold=True,
               visible=False))
    # The RFID index has 20 digits: the whole column's width.
    o.append(T("rfx_idx", 30, 227, 290, 0, "[rfxidx]", size=6, visible=False))
    if integrated:
        o.append(T("lblcontrato", 30, 262, 290, 63, "Contrato: [ctt_nro]  [AnoContrato]",
                   size=6, bold=True, wrap=True))
    elif not plain:
        # The plain model goes without the operator's tag and the envelope.
        o.append(T("lblcorreios", 30, 262, 150, 0, "CORREIOS", size=7, bold=True,
                   align="center", fill="#ffd200"))
        o.append(P("LogoPequeno", 190, 262, 130, 58, file="img/LogoPequeno.png"))
    if atm:
        o.append(T("txtATM", 190, 194, 130, 0, "ATM", size=6, bold=True, align="right"))
    # Row 1: the 2-D symbol, at 5 printer dots a module on a 203 dpi label.
    o.append(P("DataMatrix", 340, 30, 290, 290, smooth=False))
    # Row 1, right: the service.
    o += service_symbol(650, 30, 320, 130, old)
    # Two lines of 9 points (the size the fill gives long service names),
    # also at 93 % on the sheets.
    o.append(T("lblservico", 640, 162, 340, 118, "[ser_dsc]", size=9, bold=True, align="center",
               wrap=True))
    # On the sheets' labels at 90 % and more the franking holder's two lines
    # at 5 points as drawn (at 80 % the service's lines leave no room for
    # them there).
    low = 0.9 <= scale < 1
    fy, fh = FRANKING_LOW if low else (280, 50)
    o.append(T("chancelacontrato", 640, fy, 340, fh, "[nomechancela]",
               size=least(scale) if low else 5, align="center", wrap=True))
    if integrated:
        # The tracking code, with invoice and volume lines on either side of
        # its bar code.
        big, nf = (12, least(scale)) if short_head else (14, 6)
        y = 330 + int(big * LINE) + 3
        nf_h = int(3 * nf * LINE) + 3
        o.append(T("txtRastreio", 30, 330, 940, 0, "[ect_reg]", size=big, bold=True,
                   align="center"))
        o.append(T("txtNF", 30, y, 230, nf_h, "", size=nf))
        o.append(B("CodBarras", 270, y, 460, nf_h - 3, "[ect_reg]"))
        if notes:
            o.append(T("txtVolumePeso", 740, y, 230, 72, "", size=7, align="right"))
        else:
            # Without the observation block the date stands under the volume
            # and weight, in the invoice lines' type (the neighbour strip
            # does not move it).
            vh = face_lines(2, nf)
            o.append(T("txtVolumePeso", 740, y, 230, vh, "", size=nf, align="right", wrap=True))
            o.append(T("txtData", 740, y + vh, 230, face_lines(1, nf), "[dta_ar]", size=nf,
                       align="right", wrap=True, visible=False))
        top = y + nf_h + 2
    else:
        # Row 2: invoice, order, volume; the contract.
        o.append(T("txtNF", 30, 328, 470, 96, "", size=6))
        o.append(T("txtVolumePeso", 520, 328, 450, 64, "", size=6, align="right"))
        o.append(T("lblcontrato", 520, 393, 450, 0, "Contrato: [ctt_nro]  [AnoContrato]",
                   size=7, bold=True, align="right"))
        # Row 3: the tracking code.
        # The agency's or the marketplace's row above the recipient takes
        # its room from the bar code's height.
        # So does the recipient block's growth at a sheet's scale.
        bar_h = (36 if (sender and (m2 or marketplace)) else 70)
        # The tracking code's type, smaller on the 4-per-sheet label so
        # that its bar code keeps its height.
        big = 12 if quarter else 14
        head = 433 + int(big * LINE) + 3 + 8 - 514
        if quarter:
            # What the cell's height leaves above the recipient and the
            # sender, also when the neighbour strip moves them down.
            rows = (33 if receiver else 0) + row_h * ((sender and marketplace) +
                                                      (sender and m2))
            # (The strip moves them by the same units at every scale.)
            bar_h = min(bar_h, 1500 - round(VIZ / scale) - 230 - (dest_h + QUARTER_BLOCK) - rows
                        - 514 - head)
        else:
            bar_h -= min(dest_h - 296, 10)
        o += tracking(30, 433, 940, big=big, bar_h=bar_h)
        top = 514 + head + bar_h
    if receiver:
        o += receiver_lines(30, top, 640)
        o.append(T("CodRast", 680, top, 290, 0, "Rastreio: [cod_rast]", size=6, align="right",
                   visible=False))
        top += 33
    # The marketplace's row and the posting agency's name above the
    # recipient, clear of the neighbour strip's move.
    if sender and marketplace:
        o += marketplace_row(30, top, 940, size=row_size)
        top += row_h
    if sender and m2:
        o.append(T("NomAcf", 30, top, 940, 0, "[nom_acf]", size=row_size))
        top += row_h
    # The recipient. The neighbour strip shows only when the recipient block
    # and the sender are drawn VIZ lower, so it takes the block's place. (The
    # old model is printed with the new models' rules too when both are on.)
    o.append(title_bar("TitViz", 30, top, 330, 33, "ENTREGA NO VIZINHO", size=6,
                       visible=False))
    o.append(T("EndViz", 370, top, 600, 0, "[nro_viz]", size=6, bold=True, valign="center",
               visible=False))
    o.append(L("DivDest", 30, top, 940))
    # The recipient block's height.
    block = (478 if integrated else 552) + dest_h - 296 + notes_room
    if quarter:
        block = dest_h + QUARTER_BLOCK
    if integrated:
        # The CEP bar code keeps its quiet zone above the box's bottom rule.
        # Under it, five lines of observations in 5-point type on the sheets.
        block += 86 if notes else 10
    o.append(R("ImgDest", 25, top + 4, 950, block - 8, lineWidth=3))
    o.append(title_bar("TitDest", 30, top + 6, 330, 0, "DESTINATÁRIO", size=7))
    # Seven lines of 8 points: a name and a care-of line of 100 bytes and
    # the long address line, two lines each.
    # Without a new model the fill keeps the template's type and prints the
    # name and the care-of line (50 and 48 bytes) on a line each: in 8-point
    # narrow type 50 wide capitals take four fifths of the line, so that
    # neither the PDF nor the label printer (whose type sets a little wider
    # or narrower) wraps them.
    o.append(T("txtDestinatario", 45, top + 44, 910, dest_h, RECIPIENT_LINES, size=8,
               wrap=True, font=NARROW))
    c = top + 44 + dest_h + 2
    o.append(T("CepDest", 45, c, 230, 0, "[des_cep]", size=9, bold=True))
    # A city of 40 capitals with its state takes two lines.
    o.append(T("txtCepDest", 280, c, 680, 86, "[des_cid] / [des_uf]", size=8, bold=True,
               wrap=True))
    c += 38
    if integrated:
        o.append(B("BarDest", 45, c + 46, 420, 40, "[des_cep]", kind="cepnet"))
    else:
        o.append(B("BarDest", 45, c + 50, 420, 45, "[des_cep]", kind="cepnet"))
    if integrated and notes:
        o.append(T("Fechamento", 45, c + 108, 420, 53, "", size=5, bold=True, wrap=True,
                   visible=False))
        o.append(T("ObsDest", 480, c + 40, 480, 136, "[vol_obs1]\n[vol_obs2]\n[vol_obs3]",
                   size=5, wrap=True, font=NARROW))
    elif integrated:
        o.append(T("Fechamento", 480, c + 48, 480, 53, "", size=5, bold=True, wrap=True,
                   visible=False))
    elif quarter:
        # Three observations, the posting agency and the date at 5 points as
        # drawn.
        o.append(T("ObsDest", 480, c + 2, 480, 135, "[vol_obs1]\n[vol_obs2]\n[vol_obs3]",
                   size=least(scale), wrap=True, font=NARROW))
    else:
        # Three observations, the posting agency and the date: on the label
        # itself they start under the city's second line and take what is
        # left down to the box's rule (six lines: an agency's long name may
        # take two).
        oy = c + (41 if scale == 1.0 else 48)
        o.append(T("ObsDest", 480, oy, 480, top + block - 4 - 3 - oy,
                   "[vol_obs1]\n[vol_obs2]\n[vol_obs3]", size=5, wrap=True, font=NARROW))
    s = top + block
    lay = Layout(1000, max(1500, s + 230 + VIZ) if sender else 1500, o)
    # Where an integrated document may begin: below the recipient block,
    # also when the neighbour strip has moved it.
    lay.h_used = s + VIZ
    if sender:
        o += sender_block(30, s, 940)
        o.append(T("Fechamento", 30, s + 196, 680, 0, "", size=6, bold=True, visible=False))
        if old:
            o.append(T("txtData", 720, s + 196, 250, 0, "[dta_ar]", size=6, align="right"))
    return lay


# --------------------------------------------------------------------------
# Family: label 10 x 10 (ZebraEnterRect), also the 6-per-sheet cell


def small_label(model="new", marketplace=False, sender=True, scale=1.0, notes=True):
    """`scale` is the scale the label is printed at: its smallest type stays
    at 5 points as drawn. With `notes` the three observations stand on two
    lines beside the recipient's heading."""
    old = model == "old"
    fine = least(scale)
    narrow = {"font": "Arial Narrow"}
    o = []
    o.append(P("UsrLogo", 25, 25, 200, 110))
    o.append(T("txtEtqSigla", 25, 138, 130, 0, "[EtqSigla]", size=14, bold=True,
               align="center", valign="center", frame=True))
    o.append(P("Picture1", 160, 138, 65, 40, file="img/LogoPequeno.png"))
    o.append(T("txtNroEtq", 25, 214, 200, 0, "Nº [NroEtq]", size=8, bold=True,
               visible=False))
    # The RFID index has 20 digits: the whole column's width.
    o.append(T("rfx_idx", 25, 258, 205, 0, "[rfxidx]", size=fine, font="Arial Narrow",
               visible=False))
    # The symbol at 5 printer dots a module on a 203 dpi label.
    o.append(P("DataMatrix", 235, 25, 290, 290, smooth=False))
    o += service_symbol(540, 25, 215, 120, old)
    # Two lines of 9 points across the label's right part: the longest
    # service line with its code.
    # Below the invoice's five lines beside the symbol.
    o.append(T("lblservico", 535, 165, 440, 98, "[ser_dsc]", size=9, bold=True,
               align="center", wrap=True))
    # The franking holder's two lines at 5 points as drawn, down to the
    # tracking code.
    o.append(T("chancelacontrato", 535, 263, 440, 55, "[nomechancela]", size=fine,
               align="center", wrap=True))
    o.append(T("txtNF", 765, 25, 210, 140, "", size=fine, wrap=True))
    o.append(T("txtRastreio", 25, 318, 950, 0, "[ect_reg]", size=14, bold=True, align="center"))
    o.append(B("CodBarras", 80, 391, 840, 66, "[ect_reg]"))
    o.append(L("DivDest", 25, 460, 950))
    o.append(title_bar("TitDest", 25, 464, 280, 0, "DESTINATÁRIO", size=8))
    # Six lines of 8 points: name and care-of line of 40 or 50 bytes and the
    # address on two lines (the old model's street, then complement and
    # district, which can wrap).
    dest_h = 245
    d = 0  # how much lower the recipient's block and what follows it stand
    if notes:
        # The observations of 40 capitals each, from the rule above the
        # heading; the recipient's six lines take no more than their type
        # needs, so that the sender keeps its four.
        box = observations_beside(next(x for x in o if x.name == "TitDest"), fine)
        o.append(box)
        dest_h = face_lines(6, 8)
        d = box.y + box.h + 1 - 508
    # The heading's side holds the observations: the marketplace's stock unit
    # goes to the foot, and the customer's tracking reference from there to
    # under the operator's marks.
    sku_at_foot = marketplace and notes
    if marketplace and not notes:
        o.append(T("mlivre_sku", 320, 464, 655, 0, "SKU: [mlivre_sku]", size=7, align="right"))
    o.append(T("txtDestinatario", 40, 508 + d, 930, dest_h, RECIPIENT_LINES, size=8, wrap=True))
    d += dest_h - 245
    o.append(T("CepDest", 40, 754 + d, 230, 0, "[des_cep]", size=10, bold=True))
    # A city of 40 capitals with its state on one line, in narrow type.
    o.append(T("txtCepDest", 275, 756 + d, 700, 0, "[des_cid] / [des_uf]", size=9, bold=True,
               font="Arial Narrow"))
    o.append(B("BarDest", 40, 808 + d, 380, 30, "[des_cep]", kind="cepnet"))
    o.append(T("txtPeso", 450, 808 + d, 250, 0, "Peso: [vol_pes] g", size=6, visible=False))
    o.append(T("txtData", 720, 808 + d, 255, 0, "[dta_ar]", size=6, align="right",
               visible=False))
    if sender:
        o.append(L("DivRem", 25, 842 + d, 950))
        # The longest name and address on four lines.
        o.append(T("txtRemetente", 25, 845 + d, 950, face_lines(4, fine),
                   "Remetente: " + sender_line(), size=fine,
                   wrap=True, font="Arial Narrow"))
    foot = 1000 - int(fine * LINE) - 7
    if sku_at_foot:
        o.append(T("mlivre_sku", 25, foot, 450, 0, "SKU: [mlivre_sku]", size=fine, **narrow))
        o.append(T("CodRast", 25, 288, 205, 0, "Rastreio: [cod_rast]", size=fine,
                   visible=False, **narrow))
    else:
        o.append(T("CodRast", 25, foot, 450, 0, "Rastreio do cliente: [cod_rast]", size=fine,
                   visible=False))
    o.append(T("Fechamento", 480, foot, 495, 0, "", size=fine, bold=True, align="right",
               font="Arial Narrow", visible=False))
    return Layout(1000, 1000, o)


# --------------------------------------------------------------------------
# Family: registered letter (ZebraLogo on a label and four a sheet, ECT6Folha
# six a sheet)


def registered_letter(h=1000):
    """The registered letter. The 10 x 15 label prints the same blocks in
    larger type down the whole label, the contents and the receiver's lines
    at its foot."""
    w = 1000
    tall = h > 1000
    k = 1.5 if tall else 1.0

    def lines(n, size):
        return int(n * size * LINE) + 6

    o = [title_bar("txtTitulo", 25, 25, w - 50, 0, "CARTA REGISTRADA", size=12 if tall else 11)]
    y = 90
    bar_h = 150 if tall else 85
    o += tracking(25, y, w - 50, big=16 if tall else 15, bar_h=bar_h)
    y += int((16 if tall else 15) * LINE) + 3 + bar_h + 5
    small = 9 if tall else 8
    o += [T("lblcontrato", 25, y, 400, 0, "Contrato: [ctt_nro]", size=small, omitEmpty=True),
          T("txtNroEtq", 430, y, 240, 0, "Nº [NroEtq]", size=small, bold=True, visible=False),
          T("txtPeso", w - 325, y, 300, 0, "Peso: [vol_pes] g", size=small, align="right",
            visible=False)]
    y += lines(1, small)
    o += [L("linDest", 25, y, w - 50),
          title_bar("lblDest", 25, y + 4, 280, 0, "DESTINATÁRIO", size=8)]
    y += 50
    name, addr = (11, 10) if tall else (9, 8)
    # The name of 100 bytes on three lines, the care-of line and the
    # address on up to five.
    nh = lines(3, name)
    o.append(T("txtNomeDest", 40, y, w - 80, nh, "[des_nom]", size=name, bold=True, wrap=True))
    y += nh
    ah = lines(6 if tall else 5, addr) - (0 if tall else 6)
    o.append(T("txtEndereco", 40, y, w - 80, ah, "[des_acd]\n[des_log] [des_cpl] [des_brr]",
               size=addr, wrap=True))
    y += ah + 2
    cep = 12 if tall else 10
    # Beside the larger CEP a city of 40 capitals with its state takes two
    # lines.
    city_h = lines(2, 8) if tall else 0
    o += [T("txtCep", 40, y, 240 if tall else 200, 0, "[des_cep]", size=cep, bold=True),
          T("txtCidadeDest", 290 if tall else 250, y + 4, w - 330 if tall else w - 290, city_h,
            "[des_cid] / [des_uf]", size=8, bold=True, wrap=tall)]
    y += max(lines(1, cep) + 2, city_h + 4)
    o += [B("CodCep", 40, y, 420 if tall else 380, 50 if tall else 42, "[des_cep]",
            kind="cepnet"),
          T("txtData", w - 250, y + 4, 225, 0, "[dta_ar]", size=small - 1, align="right",
            visible=False)]
    y += (50 if tall else 42) + 5
    o.append(L("DivRem", 25, y, w - 50))
    # Printed through the postal label rules: names the neighbour strip
    # would move are kept out of this document.
    o += sender_block(25, y + 4, w - 50, prefix="c", size=7 if tall else 6, k=k)
    if tall:
        y += 4 + round(166 * k) + 10
        o.append(T("txtConteudo", 25, y, w - 50, 1500 - y - 90, "Conteúdo: [conteudo]", size=9,
                   wrap=True))
        o += receiver_lines(25, 1500 - 70, w - 50, size=8)
    return Layout(w, h, o)


# --------------------------------------------------------------------------
# Family: simplified invoice document (DANFE simplificado)


def danfe(w=1000, h=1500, items=True, compact=False, scale=1.0):
    """The invoice: number, access key with its bar code, protocol, issuer,
    recipient, value, items (optional) and the invoice remark. `scale` is the
    scale the document is printed at."""
    fs = 6 if compact else 7
    fine = least(scale)
    o = []
    y = 25
    o.append(title_bar("txtTituloDanfe", 25, y, w - 50, 48, "DANFE SIMPLIFICADO - ETIQUETA",
                       size=8 if compact else 10))
    y += 54
    o.append(T("txtNotaFiscal", 25, y, w - 50, 0,
               "{NF-e Nº [not_num]}{   Série [not_ser]}{   Emissão: [data_notafiscal]}", size=fs + 1,
               bold=True))
    y += int((fs + 1) * LINE) + 6
    o.append(T("lblChave", 25, y, w - 50, 0, "CHAVE DE ACESSO", size=fine, bold=True))
    y += int(fine * LINE) + 4
    o.append(T("txtChave", 25, y, w - 50, 0, "[chave_acesso]", size=fs, align="center",
               font="DejaVu Sans Mono"))
    y += int(fs * LINE) + 6
    bar_h = 110 if compact else 150
    o.append(B("CodChave", 25, y, w - 50, bar_h, "[chave_acesso]"))
    y += bar_h + 8
    o.append(T("txtProtocolo", 25, y, w - 50, 0, PROTOCOL, size=fs))
    y += int(fs * LINE) + 6
    block = int(6 * fs * LINE) + 6
    o.append(L("DivEmit", 25, y, w - 50))
    o.append(T("txtEmitente", 25, y + 4, w - 50, block,
               "EMITENTE: [rem_nom]\n" + REM_DOCS + "\n" + REM_STREET + "{ - [rem_brr]}\nCEP: " +
               REM_CITY, size=fs, wrap=True))
    y += block + 8
    o.append(L("DivDestNf", 25, y, w - 50))
    # Eight lines: the name and the care-of line of 100 bytes take two each.
    dest = int(8 * fs * LINE) + 6
    o.append(T("txtDestNf", 25, y + 4, w - 50, dest,
               "DESTINATÁRIO: [des_nom]\n[des_acd]\n" + DES_DOC +
               "\n[des_log]{ [des_cpl]}{ - [des_brr]}\nCEP: " + RECIPIENT_CEP, size=fs, wrap=True))
    y += dest + 8
    o.append(T("txtValorNf", 25, y, w - 50, 0, VALUE, size=fs + 1, bold=True))
    y += int((fs + 1) * LINE) + 6
    if items:
        o.append(title_bar("TitItens", 25, y, w - 50, 0, ITEMS_HEAD, size=fine,
                           omitEmpty=False))
        y += int(fine * LINE) + 5
        # Ten items of one line each in narrow type, and the count and sum of
        # the others.
        n = 10
        item_h = int(n * fine * LINE) + 3
        o.append(T("txtItens", 25, y, w - 50, item_h, item_rows(n), size=fine, wrap=True,
                   font="Arial Narrow"))
        y += item_h
        o.append(T(f"txtCttAlem{n:02d}", 25, y, w - 50, 0, "", size=fine, visible=False,
                   font="Arial Narrow"))
        y += int(fine * LINE) + 6
    o.append(T("txtObsNf", 25, y, w - 50, max(int(3 * fine * LINE) + 6, h - y - 20),
               "[obs_notafiscal]", size=fine, wrap=True))
    return Layout(w, h, o)


# --------------------------------------------------------------------------
# Family: content declaration


DECLARATION_TEXT = (
    "Declaro que não me enquadro no conceito de contribuinte previsto no art. 4º da Lei "
    "Complementar nº 87/1996, uma vez que não realizo, com habitualidade ou em volume que "
    "caracterize intuito comercial, operações de circulação de mercadoria. Declaro ainda que não "
    "estou postando conteúdo inflamável, explosivo, causador de combustão espontânea, tóxico, "
    "corrosivo, gás ou qualquer outro conteúdo que constitua perigo.")


def cell(name, x, y, w, h, content, fill=None, pad=6, **a):
    """A table cell: its frame, and the text kept `pad` off the frame."""
    frame = {"fill": fill} if fill else {}
    return [R("c" + name, x, y, w, h, lineWidth=2, **frame),
            T(name, x + pad, y, w - 2 * pad, h, content, valign="center", **a)]


def item_table(x, y, w, items, prefix="txtCtd", fs=8, row=40, font=None, head_row=None,
               cols=None, late_row=None, pad=6, totals_across=False, heading="CONTEÚDO",
               rest=False):
    """The item table with its totals row; the description column takes what
    the other columns leave, so that a 98-character title stays on one line
    on a sheet-wide table. Rows after the twentieth (whose type no fill rule
    raises) may be `late_row` high. With `rest` a line under the rows sums
    the items that have no row of their own (filled in by the declaration's
    rules), so that what is printed adds up to the totals."""
    a = {"font": font} if font else {}
    a["pad"] = pad
    # The value and weight columns hold an item's five integer digits and
    # six-digit grams, and the totals of 35 of them ("3.497.136,30",
    # "34.997,130 kg").
    cq, cv, cp = cols or ((110, 200, 200) if w > 1200 else (70, 130, 100))
    cd = w - cq - cv - cp
    head_row = head_row or row
    hs = min(fs, 7)
    # A heading or totals row lower than a fixed line's box: the text keeps
    # the row's height so that it stays centred between the rules.
    # (Nimbus Sans sets a line 4.9 units a point high.)
    fit = {"wrap": True} if hs * 4.9 <= head_row < int(hs * LINE) + 3 else {}
    o = []
    for i, (label, cx, cw) in enumerate([("QTD", 0, cq),
                                         (heading, cq, cd),
                                         ("VALOR" if cv < 150 else "VALOR (R$)", cq + cd, cv),
                                         ("PESO (g)" if cp >= 90 else "PESO", cq + cd + cv, cp)]):
        o += cell(f"lblItens{i}", x + cx, y, cw, head_row, label, fill="#e0e0e0", size=hs,
                  bold=True, align="center", **fit, **a)
    y += head_row
    for i in range(1, items + 1):
        if i > 20 and late_row:
            row = late_row
        o += cell(f"qtd{i:02d}", x, y, cq, row, f"[disc_qntd_{i}]", size=fs, align="center", **a)
        o += cell(f"{prefix}{i:02d}", x + cq, y, cd, row, f"[disc_cont_{i}]", size=fs,
                  wrap=True, **a)
        o += cell(f"vlr{i:02d}", x + cq + cd, y, cv, row, f"[disc_valor_{i}]", size=fs,
                  align="right", **a)
        o += cell(f"pes{i:02d}", x + cq + cd + cv, y, cp, row, f"[disc_peso_{i}]", size=fs,
                  align="right", **a)
        y += row
    if rest:
        # As high as the heading where that holds a line of the rows' type.
        rest_h = head_row if fs * 4.9 <= head_row else int(fs * LINE) + 3
        o.append(T(f"txtCttAlem{items:02d}", x + pad, y, w - 2 * pad, rest_h, "", size=fs,
                   valign="center", wrap=True, **({"font": font} if font else {})))
        y += rest_h
    if totals_across:
        # The narrow value and weight columns cannot hold the totals: one
        # line across the table.
        o += cell("lblTotais", x, y, w, head_row,
                  "TOTAIS   Quantidade: [disc_total_qntd]   Valor: R$ [disc_total_valor]   "
                  "Peso: [disc_total_peso] kg", size=hs, bold=True, **fit, **a)
        return o, y + head_row
    o += cell("lblTotais", x, y, cq + cd, head_row, "TOTAIS      Quantidade: [disc_total_qntd]",
              size=hs, bold=True, **a)
    o += cell("txtTotValor", x + cq + cd, y, cv, head_row, "[disc_total_valor]", size=hs,
              bold=True, align="right", **a)
    o += cell("txtTotPeso", x + cq + cd + cv, y, cp, head_row, "[disc_total_peso] kg", size=hs,
              bold=True, align="right", **a)
    return o, y + head_row


def parties(x, y, w, h, size=7, left=None, **a):
    """Sender and recipient side by side, as the declaration form has them;
    the sender's box `left` wide (half the width by default)."""
    half = left or (w - 20) // 2
    right = w - 20 - half
    return [R("cRemDc", x, y, half, h, lineWidth=2),
            T("txtRemDc", x + 8, y + 4, half - 16, h - 8,
              "REMETENTE: [rem_nom]\nCPF/CNPJ: [rem_doc]\n" + REM_STREET + "\n[rem_brr]\nCEP: " +
              REM_CITY, size=size, wrap=True, **a),
            R("cDesDc", x + half + 20, y, right, h, lineWidth=2),
            T("txtDesDc", x + half + 28, y + 4, right - 16, h - 8,
              "DESTINATÁRIO: [des_nom]\n[des_acd]\nCPF/CNPJ: [des_doc]\n[des_log] [des_cpl]\n"
              "[des_brr]\nCEP: " + RECIPIENT_CEP, size=size, wrap=True, **a)]


def signature(x, y, w, size=7):
    """City and date to be filled in by hand above the signature (its picture
    when the customer has stored one)."""
    line = int(size * LINE) + 3
    return [T("txtCidade", x, y, w, 0, "[rem_cid],", size=size, align="center"),
            T("txtDia", x + w * 15 // 100, y + line, w * 12 // 100, 0, "____", size=size,
              align="right"),
            T("txtMes", x + w * 28 // 100, y + line, w * 34 // 100, 0, "de __________",
              size=size, align="center"),
            T("txtAno", x + w * 63 // 100, y + line, w * 22 // 100, 0, "de _____", size=size),
            P("PicAssinatura", x + 100, y + 2 * line, w - 200, 70),
            L("linAssinatura", x, y + 2 * line + 74, w),
            T("lblAssinatura", x, y + 2 * line + 78, w, 0, "Assinatura do Declarante/Remetente",
              size=6, align="center")]


def small_signature(x, y, w, pic_h, caption, size=5, step=None, **a):
    """Place, date and signature of the 10 x 15 declarations in 5-point type
    (or `size`); each line `step` high when given (boxes of the face's own
    line height, where the form has no room to spare)."""
    d = x + (w - 320) // 2
    if step:
        a = dict(a, wrap=True)
        h = step
    else:
        step, h = int(size * LINE) + 3, 0
    line = y + 2 * step + 2 + pic_h
    plain = {k: v for k, v in a.items() if k == "wrap"}
    return [T("txtCidade", x, y, w, h, "[rem_cid],", size=size, align="center", **a),
            T("txtDia", d, y + step, 60, h, "___", size=size, align="right", **plain),
            T("txtMes", d + 65, y + step, 150, h, "de ________", size=size, align="center",
              **plain),
            T("txtAno", d + 220, y + step, 100, h, "de _____", size=size, **plain),
            P("PicAssinatura", x + w // 8, y + 2 * step, w * 3 // 4, pic_h),
            L("linAssinatura", x, line, w),
            T("lblAssinatura", x, line + 2, w, h, caption, size=size, align="center", **a)]


def invoice_note(x, y, w, size, h=62, obs_size=6):
    """The observation box that turns into the invoice number and its bar code
    when the printing page asks for it."""
    top = y + int(size * LINE) + 4
    # The box's frame apart from its text, which keeps off the rules.
    return [T("txtNroNfeObs", x, y, w, 0, "Observação", size=size, bold=True),
            R("cTxtObs", x, top, w, h, lineWidth=2),
            T("TxtObs", x + 8, top + 2, w - 16, h - 4, "[vol_obs1] [vol_obs2] [vol_obs3]",
              size=obs_size, wrap=True),
            B("CodBarDecCont", x + 10, top + 4, min(600, w - 20), h - 8, "[not_num]",
              visible=False)]


def declaration(w=1900, items=20):
    """The content declaration, as wide as it is given: parties, the item
    table (one line per item from about 135 mm of description column on),
    then the declaration text beside the date and signature, and the
    observation box."""
    o = [title_bar("txtTituloDc", 0, 0, w, 0, "DECLARAÇÃO DE CONTEÚDO", size=8)]
    # Eight lines of 6 points: a name and a care-of line of 100 bytes take
    # two each, the CEP line comes last.
    o += parties(0, 48, w, 272, size=6)
    # One line of 8 points per item (the fill's size for titles up to 85
    # bytes); items 21 to 35 keep the template's 7 points.
    rows, y = item_table(0, 328, w, items, row=43, head_row=33,
                         fs=8 if items <= 20 else 7, late_row=36, rest=items < 35)
    o += rows
    y += 8
    text_w = w - 820
    o.append(T("txtDeclaracao", 0, y, text_w, 190, "DECLARAÇÃO: " + DECLARATION_TEXT, size=6,
               wrap=True))
    o += signature(text_w + 20, y, 800)
    y += 196
    o += invoice_note(0, y, min(w, 1100), 7, h=52, obs_size=5)
    y += 94
    return Layout(w, y, o)


def declaration_beside_label(label, items):
    """An upright A4 sheet: the postal label top left, the declaration's
    parties, statement, place, date and signature beside it, the item table
    across the sheet below both."""
    w = 1900
    x = label.w + 30
    cw = w - x
    o = list(label.objs)
    o.append(title_bar("txtTituloDc", x, 0, cw, 0, "DECLARAÇÃO DE CONTEÚDO", size=8))
    both = parties(x, 48, cw * 2 + 20, 290, size=6)
    # The two boxes one above the other instead of side by side.
    for part in both[2:]:
        part.x -= cw + 20
        part.y += 298
    o += both
    y = 48 + 2 * 290 + 16
    o.append(T("txtDeclaracao", x, y, cw, 190, "DECLARAÇÃO: " + DECLARATION_TEXT, size=6,
               wrap=True))
    y += 196
    o += signature(x + 100, y, cw - 200)
    y += 190
    o += invoice_note(x, y, cw, 7)
    top = max(label.h, y + 104) + 20
    rows, y = item_table(0, top, w, items, row=43, head_row=33, fs=8, rest=items < 35)
    o += rows
    return Layout(w, y + 8, o)


def declaration_label():
    """The declaration alone on a 10 x 15 label. Its items only fit in narrow
    5-point type on two lines each, so its description cells are not named
    like the sheet forms' (whose type the fill raises to 7 or 8 points); the
    label holds 19 of them, and the line under them sums the others."""
    o = [title_bar("txtTituloDc", 25, 12, 950, 0, "DECLARAÇÃO DE CONTEÚDO", size=7)]
    # Ten lines of 5 points each; the recipient's box is the wider, as its
    # name and care-of line take two lines each there.
    o += parties(25, 52, 950, 256, size=5, left=410, font="Arial Narrow")
    rows, y = item_table(25, 312, 950, 19, prefix="txtItem", fs=5, row=50, head_row=26,
                         font="Arial Narrow", cols=(60, 130, 110), rest=True)
    o += rows
    y += 4
    o.append(T("txtDeclaracao", 25, y, 450, 53,
               "Declaro não ser contribuinte do ICMS (LC 87/1996, art. 4º) e que não postei "
               "conteúdo perigoso.", size=5, wrap=True))
    o += [T("txtNroNfeObs", 25, y + 55, 450, 0, "Observação", size=5, bold=True),
          T("TxtObs", 25, y + 83, 450, 0, "[vol_obs1]", size=5),
          B("CodBarDecCont", 25, y + 83, 450, 40, "[not_num]", visible=False)]
    o += small_signature(495, y, 480, 30, "Assinatura do Declarante")
    return Layout(1000, 1500, o)


def readable(label, scale):
    """A label drawn at `scale`: its type raised where the scale would take
    it under 5 points (the receiver's blanks a little shorter to keep their
    line). The observations keep their size: three of the longest fill
    their box already."""
    for o in label.objs:
        if o.kind != "text" or o.name == "ObsDest" or o.attrs["size"] * scale >= 5:
            continue
        o.attrs["size"] = math.ceil(500 / scale) / 100
        if o.name == "txtRecebedor":
            o.content = o.content.replace("__________", "________")
    return label.scaled(scale)


def label_at_80():
    """The postal label beside the upright A4 declaration, at 80 %: ten
    recipient lines (name, care-of line and address take three each); its
    observations, in larger type to stay at 5 points, start where the city's
    second line ends so that the date under them clears the box's rule."""
    label = postal_label("new", scale=0.8, more_lines=70)
    size = least(0.8)
    box = next(o for o in label.objs if o.name == "ImgDest")
    notes = next(o for o in label.objs if o.name == "ObsDest")
    notes.y -= 8
    notes.attrs["size"] = size
    # Three observations, the posting agency's name (two lines when long)
    # and the date, down to the box's rule: the box and what is under it go
    # that much lower.
    grow = math.ceil(6 * size * 4.9) - (box.y + box.h - 4 - notes.y)
    bottom = box.y + box.h
    for o in label.objs:
        if o.y >= bottom:
            o.y += grow
    box.h += grow
    notes.h = box.y + box.h - 4 - notes.y
    label.h += grow
    label.h_used += grow
    # The franking holder's two lines, raised to 5 points as drawn, start
    # right under the service's two lines so that they end above the volume
    # line.
    mark = next(o for o in label.objs if o.name == "chancelacontrato")
    mark.y, mark.h = 262, math.ceil(2 * least(0.8) * LINE) + 1
    return readable(label, 0.8)


def label_and_declaration(items, marketplace=False):
    """A4 sideways: the postal label on the left, the declaration beside it,
    wide enough for one line per item. The label's observations (three, the
    posting agency and the date) are set at 5 points as drawn, from the
    city's second line down into a recipient box made taller for them (the
    sheet has room under the label)."""
    notes = least(0.9)
    label = postal_label("new", marketplace=marketplace, scale=0.9, notes_room=18)
    for o in label.objs:
        if o.name == "ObsDest":
            o.y -= 7
            o.h = int(5 * notes * LINE) + 3
            o.attrs["size"] = notes
    label = readable(label, 0.9)
    dec = declaration(w=1820, items=items)
    return label.beside(dec, dx=940)


def landscape_sheet(name, layout):
    """One cell on an A4 sheet turned sideways, kept inside letter size too."""
    return write(name, layout, page=A4, margins=(20, 5), orientation="landscape")


def label_with_compact_declaration(marketplace=False, scale=1.0):
    """10 x 15: the shorter label of the integrated documents and below it a
    whole declaration in narrow 5-point type: the five item rows (four with
    the marketplace's row; one line each) and the sum of the others, the
    sender, the statement with the invoice or observation box, and
    place, date and signature. On the sheets (`scale` under 1) the type is
    larger, so that it is 5 points as drawn too."""
    on_sheet = scale < 1
    label = postal_label("new", marketplace=marketplace, receiver=False, sender=False,
                         integrated=True, scale=scale, short_head=on_sheet)
    fine = least(scale)
    if on_sheet:
        legible_at(label.objs, scale)
        # The fill sets the recipient's type in points, not scaled with the
        # sheet's cell: a narrower face keeps the name in capitals to two
        # lines, so that the block's seven lines hold it.
        for x in label.objs:
            if x.name == "txtDestinatario":
                x.attrs["font"] = "Arial Narrow"
    o = list(label.objs)
    narrow = {"font": "Arial Narrow"}
    # Wrapped lines and a line of its own of the declaration's type (the
    # sheets' cell has room for no more than the face's own line height).
    line = fine * (4.9 if on_sheet else LINE)
    fixed = int(fine * LINE) + 3
    y = label.h_used + 4
    # The title stands in the table's heading.
    y -= 5
    if marketplace:
        o += marketplace_row(30, y, 940)
        y += 26
    # One line per item: a 98-byte title fits the description column in
    # narrow type at the fill's 5 points (6 points up to 60 bytes). The
    # items after the rows (five, four under the marketplace's row) are
    # summed on the line under them.
    # On the sheets the rows hold the fill's 5 points at 93 %, and the cells
    # keep their text 0.2 mm off the rules so that the title keeps its line
    # beside the figures at their longest.
    rows, y = item_table(30, y, 940, 4 if marketplace else 5, prefix="txtCtt", fs=fine,
                         row=27 if on_sheet else 26, head_row=27 if on_sheet else 26,
                         rest=True, cols=(42, 74, 58) if on_sheet else (42, 78, 62),
                         font="Arial Narrow", pad=2 if on_sheet else 3, totals_across=True,
                         heading="DECLARAÇÃO DE CONTEÚDO")
    o += rows
    # The sender: its own names, which the neighbour strip does not move.
    # One paragraph: three lines hold the longest name and address.
    o.append(T("txtRemDc", 30, y, 940, math.ceil(3 * line),
               "REMETENTE: " + sender_line("CEP: "), size=fine, wrap=True, **narrow))
    y += math.ceil(3 * line)
    o.append(L("DivDecl", 30, y, 940, lineWidth=2))
    statement_text = ("Declaro não ser contribuinte do ICMS (LC 87/1996, art. 4º) e que não "
                      "postei conteúdo perigoso.")
    signature_caption = "Assinatura do Declarante/Remetente"
    if on_sheet:
        # The sheet's cell is 7 % shorter than the label: the statement takes
        # one line across, and under it the three observations of 40
        # capitals take three lines beside the signature, every line a box of
        # the face's own height.
        tight = math.ceil(line) + 1
        o.append(T("txtDeclaracao", 30, y, 940, tight, statement_text, size=fine, wrap=True,
                   **narrow))
        y += tight
        o += [T("txtNroNfeObs", 30, y, 250, tight, "Observação", size=fine, bold=True,
                wrap=True),
              T("CodRast", 290, y, 280, tight, "Rastreio do cliente: [cod_rast]", size=fine,
                visible=False, wrap=True, **narrow),
              T("TxtObs", 30, y + tight, 540, math.ceil(3 * line),
                "[vol_obs1] [vol_obs2] [vol_obs3]", size=fine, wrap=True, **narrow),
              B("CodBarDecCont", 30, y + tight, 480, 28, "[not_num]", visible=False)]
        o += small_signature(590, y, 380, 20, signature_caption, size=fine, step=tight, **narrow)
        return Layout(1000, 1500, o)
    statement = math.ceil(2 * line)
    o.append(T("txtDeclaracao", 30, y, 540, statement, statement_text, size=fine, wrap=True,
               **narrow))
    o += [T("txtNroNfeObs", 30, y + statement, 250, 0, "Observação", size=fine, bold=True),
          T("CodRast", 290, y + statement, 280, 0, "Rastreio do cliente: [cod_rast]",
            size=fine, visible=False, **narrow),
          # Three observations of 40 capitals on its two lines: on the
          # label the signature leaves it the room.
          T("TxtObs", 30, y + statement + fixed, 600, math.ceil(2 * line),
            "[vol_obs1] [vol_obs2] [vol_obs3]", size=fine, wrap=True, **narrow),
          B("CodBarDecCont", 30, y + statement + fixed, 480, 28, "[not_num]", visible=False)]
    o += small_signature(640, y, 330, 24, signature_caption, size=fine, **narrow)
    return Layout(1000, 1500, o)


# --------------------------------------------------------------------------
# Family: return receipts (AR)

AR_W, AR_H = 1900, 1370


def recipient_object(kind, x, y, w, h, size):
    """The receipt's recipient block. The handlers of "txtDestinatarioAR"
    and "txtDestinatario1" write the CEP line themselves; "txtDestinatario"
    is written without it (or printed from the columns), so the CEP, city
    and state have their own line at the bottom of the block."""
    name = {"ar": "txtDestinatarioAR", "dm": "txtDestinatario1", "plain": "txtDestinatario"}[kind]
    if kind != "plain":
        return [T(name, x, y, w, h, RECIPIENT_FULL, size=size, wrap=True)]
    cep_h = int(size * LINE) + 3
    return [T(name, x, y, w, h - cep_h, RECIPIENT_LINES, size=size, wrap=True),
            T("txtCepDest", x, y + h - cep_h, w, cep_h, RECIPIENT_CEP, size=size, bold=True)]


def delivery_fields(x, y, w, size=7, line_gap=110):
    """Receiver's signature, legible name, document and date of delivery."""
    half = w * 55 // 100
    return [T("lblAssinatura", x, y, half - 40, 0, "ASSINATURA DO RECEBEDOR", size=size,
              bold=True),
            L("linAssinatura", x, y + line_gap, half - 40),
            T("lblDataEntrega", x + half, y, w - half, 0, "DATA DE ENTREGA", size=size,
              bold=True),
            T("txtDataEntrega", x + half, y + 40, w - half, 0, "____/____/______", size=size + 2),
            T("lblNomeLegivel", x, y + line_gap + 10, half - 40, 0, "NOME LEGÍVEL DO RECEBEDOR",
              size=size, bold=True),
            L("linNome", x, y + 2 * line_gap, half - 40),
            T("lblDocumento", x + half, y + line_gap + 10, w - half, 0,
              "Nº DOCUMENTO DE IDENTIDADE", size=size, bold=True),
            L("linDocumento", x + half, y + 2 * line_gap, w - half)]


def ar_symbol(x, y, side, digital, electronic, two_digits, size=18):
    """The receipt's 2-D symbol. On the digital receipts the box with the
    sigla takes its place when the sigla is short: the two take turns, so the
    box is the framed sigla itself. The electronic receipts frame the symbol
    with the box."""
    o = [P("DataMatrix", x, y, side, side, smooth=False)]
    if digital:
        o.append(T("Box", x, y, side, side, "[sigla_AD]", size=size + 4 if two_digits else size,
                   bold=True, align="center", valign="center", frame=True, lineWidth=4))
    elif electronic:
        o.append(R("Box", x, y, side, side, lineWidth=4, visible=False))
    return o


def ar_heading(w, h, title, title_h, title_size, left, recipient, rec_h, rec_size,
               track_size, bar_h, adicionais):
    """Frame and title of a receipt, the recipient on the left, the tracking
    code with its bar code (and the additional services) on the right."""
    top = title_h + 20
    o = [R("Moldura", 0, 0, w, h, lineWidth=4),
         title_bar("txtTituloAr", 10, 10, w - 20, title_h, title, size=title_size),
         T("lblDestAr", 20, top, 500, 0, "DESTINATÁRIO", size=rec_size - 1, bold=True),
         *recipient_object(recipient, 20, top + 32, left - 40, rec_h, rec_size),
         T("txtRastreioAr", left, top, w - left - 20, 0, "[ect_reg]", size=track_size,
           bold=True, align="center")]
    bar_y = top + int(track_size * LINE) + 3
    o.append(B("CodBarrasAr", left + 40, bar_y, w - left - 100, bar_h, "[ect_reg]"))
    if adicionais:
        o.append(T(adicionais, left, bar_y + bar_h + 4, w - left - 20, 0, "[ect_adc]", size=8,
                   bold=True, align="center"))
    return o


def ar_form(recipient="plain", digital=False, electronic=False, adicionais=False,
            date_ar=False, two_digits=False):
    """The return receipt: recipient, tracking code with bar code, the
    delivery attempts, the reasons for return, and the receiver's signature,
    name, document and date of delivery."""
    w, h = AR_W, AR_H
    o = ar_heading(w, h, "AVISO DE RECEBIMENTO - AR" + (" DIGITAL" if digital else "") +
                   (" ELETRÔNICO" if electronic else ""), 55, 11, w * 55 // 100, recipient,
                   322, 8, 16, 140, "txtAdicionais" if adicionais else None)
    y = 430
    o.append(L("Div1", 10, y, w - 20))
    o.append(T("lblTentativas", 20, y + 10, 560, 0, "TENTATIVAS DE ENTREGA", size=7, bold=True))
    o.append(T("txtTentativas", 20, y + 45, 560, 0,
               "1ª ____/____/______  ____:____ h\n2ª ____/____/______  ____:____ h\n"
               "3ª ____/____/______  ____:____ h", size=8))
    o.append(T("lblMotivo", 600, y + 10, 700, 0, "MOTIVO DE DEVOLUÇÃO", size=7, bold=True))
    o.append(T("txtMotivo1", 600, y + 45, 340, 0,
               "[  ] Mudou-se\n[  ] Endereço insuficiente\n[  ] Não existe o número\n"
               "[  ] Desconhecido\n[  ] Recusado", size=7))
    o.append(T("txtMotivo2", 950, y + 45, 360, 0,
               "[  ] Não procurado\n[  ] Ausente\n[  ] Falecido\n[  ] Informação escrita\n"
               "      pelo porteiro ou síndico", size=7))
    sym = w - 560
    if digital or electronic:
        o += ar_symbol(sym + 130, y + 10, 300, digital, electronic, two_digits)
        o.append(T("AgeStoMcu", sym + 20, y + 318, 520, 0, "Unidade de postagem", size=6,
                   align="center"))
    else:
        o.append(T("txtRubrica", sym + 30, y + 10, 500, 0,
                   "RUBRICA E MATRÍCULA DO CARTEIRO\n\n\n____________________________", size=7,
                   align="center"))
    y = 800
    o.append(L("Div2", 10, y, w - 20))
    o += delivery_fields(20, y + 10, w - 40)
    y = 1070
    o.append(L("Div3", 10, y, w - 20))
    o.append(T("lblRemAr", 20, y + 10, 900, 0, "ENDEREÇO PARA DEVOLUÇÃO DO AR", size=7,
               bold=True))
    o.append(T("txtRemAr", 20, y + 45, 1150, 245,
               "[rem_nom]\n" + SENDER, size=8, wrap=True))
    o.append(T("txtDeclaracaoAr", 1200, y + 10, w - 1220, 140,
               "Declaração de conteúdo: [conteudo]", size=7, wrap=True))
    o.append(T("txtData", 1200, y + 160, w - 1220, 0, "Postado em [dta_ar]", size=8,
               align="right"))
    if date_ar:
        o.append(T("txtDataAR", 1200, y + 200, w - 1220, 0, "AR de [dta_ar]", size=8,
                   align="right"))
    o.append(T("txtNroEtq", w - 320, h - 45, 300, 0, "Nº [NroEtq]", size=7, align="right",
               visible=False))
    return Layout(w, h, o)


def ar_compact(digital=False, electronic=False, two_digits=False, recipient="plain",
               adicionais=False):
    """The compact receipt: the same fields in a third of a sheet."""
    w, h = 1900, 930
    # Without a symbol the middle row is short: the recipient takes room
    # from it for seven lines in capitals (name, care-of line and address
    # line of two lines each, the district) above its CEP line.
    grow = 0 if digital or electronic else 48
    o = ar_heading(w, h, "AR" + (" DIGITAL" if digital else "") +
                   (" ELETRÔNICO" if electronic else "") + " - AVISO DE RECEBIMENTO", 45, 9,
                   1100, recipient, 246 + grow, 7, 14, 120,
                   "txtAdicionais2" if adicionais else None)
    y = 340 + grow
    o.append(L("Div1", 10, y, w - 20))
    o.append(T("txtTentativas", 20, y + 6, 520, 0,
               "TENTATIVAS DE ENTREGA\n1ª ___/___/____ ___:___ h\n2ª ___/___/____ ___:___ h\n"
               "3ª ___/___/____ ___:___ h", size=6))
    o.append(T("txtMotivo1", 560, y + 6, 640, 0,
               "MOTIVO DE DEVOLUÇÃO\n[  ] Mudou-se   [  ] Recusado\n[  ] Endereço insuficiente\n"
               "[  ] Não existe o número   [  ] Ausente\n[  ] Desconhecido   [  ] Falecido\n"
               "[  ] Não procurado", size=6))
    if digital or electronic:
        o += ar_symbol(w - 520, 346, 260, digital, electronic, two_digits, size=16)
        # Under the symbol, above the rule of the delivery fields.
        o.append(T("AgeStoMcu", w - 640, 608, 500, 0, "Unidade de postagem", size=6,
                   align="center"))
    else:
        o.append(T("txtRubrica", w - 620, y + 6, 600, 0,
                   "RUBRICA E MATRÍCULA DO CARTEIRO\n\n\n______________________", size=6,
                   align="center"))
    o.append(L("Div2", 10, 644, w - 20))
    o += delivery_fields(20, 650, w - 40, size=6, line_gap=80)
    o.append(T("txtRemAr", 20, 830, 1300, 100,
               "Devolver a: " + sender_line(), size=6, wrap=True))
    o.append(T("txtData", 1350, 840, w - 1370, 0, "Postado em [dta_ar]", size=7,
               align="right", visible=False))
    return Layout(w, h, o)


def ar_label(electronic=True):
    """The return receipt on a 10 x 15 label. The traditional one is printed
    through the postal label rules as well (kind 47), hence its closing note
    and numbering, and the room below the recipient into which the
    neighbour strip's move takes it."""
    o = [R("Moldura", 10, 10, 980, 1480, lineWidth=4),
         title_bar("txtTituloAr", 20, 20, 960, 50,
                   "AR ELETRÔNICO" if electronic else "AVISO DE RECEBIMENTO - AR", size=10)]
    o.append(T("txtRastreioAr", 20, 76, 650, 0, "[ect_reg]", size=15, bold=True,
               align="center"))
    o.append(B("CodBarrasAr", 40, 160, 610, 130, "[ect_reg]"))
    o.append(P("DataMatrix", 680, 76, 290, 290, smooth=False))
    if electronic:
        o.append(R("Box", 680, 76, 290, 290, lineWidth=4, visible=False))
    o.append(T("lblDestAr", 30, 300, 500, 0, "DESTINATÁRIO", size=7, bold=True))
    if electronic:
        o += recipient_object("dm", 30, 372, 940, 290, 8)
        o.append(T("txtAdicionais", 30, 666, 540, 0, "[ect_adc]", size=7, bold=True))
        o.append(T("AgeStoMcu", 580, 666, 390, 0, "Unidade de postagem", size=6,
                   align="right"))
        y = 710
    else:
        o += recipient_object("plain", 30, 372, 940, 330, 8)
        y = 704 + VIZ
    o.append(L("Div1", 20, y, 960))
    o.append(T("txtTentativas", 30, y + 8, 450, 0,
               "TENTATIVAS DE ENTREGA\n1ª ___/___/____ ___:___ h\n2ª ___/___/____ ___:___ h\n"
               "3ª ___/___/____ ___:___ h", size=7))
    o.append(T("txtMotivo1", 490, y + 8, 490, 0,
               "MOTIVO DE DEVOLUÇÃO\n[  ] Mudou-se   [  ] Recusado\n"
               "[  ] Endereço insuficiente   [  ] Ausente\n"
               "[  ] Não existe o número   [  ] Falecido\n"
               "[  ] Desconhecido   [  ] Não procurado", size=6))
    y += 166
    o.append(L("Div2", 20, y, 960))
    o += delivery_fields(30, y + 8, 940, size=6, line_gap=80)
    y += 200
    o.append(L("Div3", 20, y, 960))
    o.append(T("txtRemAr", 30, y + 8, 940, 178,
               "Devolver a: [rem_nom]\n" + REM_STREET + "{ - [rem_brr]}\n" + REM_CITY, size=7,
               wrap=True))
    y += 190
    o.append(T("txtDeclaracaoAr", 30, y, 940, 62, "Declaração de conteúdo: [conteudo]",
               size=6, wrap=True))
    y += 64
    o.append(T("txtData", 600, y, 370, 0, "Postado em [dta_ar]", size=7, align="right",
               visible=False))
    if not electronic:
        o.append(T("txtNroEtq", 30, y, 300, 0, "Nº [NroEtq]", size=7, visible=False))
        o.append(T("Fechamento", 30, y + 36, 940, 0, "", size=6, bold=True, visible=False))
    return Layout(1000, 1500, o)


def label_printing_itself(label):
    """The postal label for a report whose fill has no label rules: the
    texts those rules would write print from the columns, and what only a
    rule can fill (symbol, logo, mark) is left out. The recipient block
    gets a name of its own, which the receipt's rules (they rewrite a
    "txtDestinatario" with the name and care-of line cut to 50 bytes) do
    not know."""
    own = {"txtNF": "NF: [not_num]\nPLP: [plp_num]\nPed: [nro_pedido]",
           "txtVolumePeso": "Volume: [vol_pos]/[vol_qtd]"}
    o = []
    for x in label.objs:
        if x.name in ("DataMatrix", "UsrLogo", "txtEtqSigla", "SimboloRemessa"):
            continue
        if x.name in own:
            x.content = own[x.name]
            x.attrs["omitEmpty"] = True
        if x.name == "txtDestinatario":
            x.name = "txtDestinatarioEtq"
        o.append(x)
    return Layout(label.w, label.h, o)


def legible_at(objs, scale, least=5.0):
    """Raises the type of texts that a layout printed at `scale` would draw
    under `least` points; a box of fixed lines grows with its type."""
    size = -(-least * 10 // scale) / 10  # rounded up to a tenth
    for x in objs:
        if x.kind != "text" or x.attrs.get("size", 8) >= size:
            continue
        x.attrs["size"] = size
        if not x.attrs.get("wrap"):
            x.h = max(x.h, int((x.content.count("\n") + 1) * size * LINE) + 3)


def integrated_ar(digital=False, two_digits=False):
    """A4: the postal label on top, the receipt below it. These reports have
    no label rules (the digital ones only the receipt's), so the label part
    prints from the columns; the symbol is the receipt's."""
    label = postal_label("new", scale=0.8)
    legible_at(label.objs, 0.8)
    for x in label.objs:
        # Room for the larger type: the franking mark's two lines under the
        # service, the receiver's line over the hidden reference.
        if x.name == "lblservico":
            x.h = 100
        elif x.name == "chancelacontrato":
            x.y, x.h = 264, 64
        elif x.name == "txtRecebedor":
            x.w = 700
        elif x.name == "CodRast":
            x.x, x.w = 740, 230
    label = label_printing_itself(label.scaled(0.8))
    o = list(label.objs)
    form = ar_form(recipient="dm" if digital else "plain", digital=digital,
                   adicionais=digital, date_ar=not digital, two_digits=two_digits)
    # Names both parts use (the recipient block of the traditional receipt)
    # stay the label's; the receipt's copy gets its own name.
    names = {x.name for x in o}
    o += [x.scaled(1, 0, 1230, "ar" if x.name in names else "") for x in form.objs]
    return Layout(1900, 1230 + form.h, o)


# --------------------------------------------------------------------------
# Family: the maker's own labels (NelkEnterRect)


def nelk_label(h=1500, kind="nelk", atm=False):
    """kind: "nelk" (the maker's shipping label), "end" (addressing label),
    "viz" (deliver to the neighbour)."""
    w = 1000
    tall = h >= 1400
    o = [R("Moldura", 10, 10, w - 20, h - 20, lineWidth=4)]
    logo_h = 250 if tall else 120
    o.append(P("UsrLogo", 30, 30, 450, logo_h))
    head = {"nelk": "[lot_nom]", "end": "ENDEREÇAMENTO", "viz": "ENTREGA NO VIZINHO"}[kind]
    o.append(T("txtCabecalho", 500, 30, 470, 0, head, size=10 if tall else 8, bold=True,
               align="right"))
    if kind == "nelk":
        o.append(T("txtServico", 500, 80, 470, 110, "[ser_dsc]", size=9, bold=True,
                   align="right", wrap=True))
        o.append(T("txtPedido", 500, 190, 470, 0, "Pedido: [nro_pedido]", size=7,
                   align="right"))
        if atm:
            o.append(T("txtATM", 500, 225, 470, 0, "PRÉ-POSTAGEM ATM", size=7, bold=True,
                       align="right"))
    y = 30 + logo_h + 15
    if kind == "nelk":
        o += tracking(30, y, w - 60, big=15 if tall else 12, bar_h=140 if tall else 100)
        y += (int((15 if tall else 12) * LINE) + 3) + (140 if tall else 100) + 10
    o.append(L("DivDest", 30, y, w - 60))
    o.append(title_bar("TitDest", 30, y + 8, 300, 40, "DESTINATÁRIO", size=8 if tall else 7))
    if kind == "viz":
        o.append(T("txtVizinho", 340, y + 8, w - 370, 40, "[nro_viz]", size=6, bold=True,
                   valign="center", wrap=True))
    size = 9 if tall else 7
    # Name and care-of line without cuts, in capitals: up to eleven lines (eight on the small label).
    # The shipping label's sender below keeps the rest: five lines and the
    # observation.
    lines = (11 if kind == "nelk" else 12) if tall else 9
    dest_h = int(lines * size * LINE) + 6
    o.append(T("txtDestinatario", 40, y + 54, w - 80, dest_h, RECIPIENT_FULL, size=size,
               wrap=True))
    y += 54 + dest_h + 6
    o.append(B("BarDest", 40, y, 420, 55 if tall else 45, "[des_cep]", kind="cepnet"))
    o.append(T("txtVolume", 500, y, 460, 0, "Volume [vol_pos]/[vol_qtd]", size=7,
               align="right"))
    y += 62 if tall else 50
    o.append(L("DivRem", 30, y, w - 60))
    o.append(T("txtRemetente", 40, y + 6, w - 80, h - y - 30,
               "Remetente: [rem_nom]\n" + REM_STREET + "{ - [rem_brr]}\n" + REM_CITY +
               "\n[vol_obs1]", size=8 if tall else 6, wrap=True))
    return Layout(w, h, o)


# --------------------------------------------------------------------------
# Integrated invoice labels


def label_with_danfe(items=False, scale=1.0):
    """10 x 15: the shorter label of the integrated documents with its
    observations and under it the simplified invoice: number, series and
    date, access key with protocol and bar code, the sender with tax
    documents and address, the recipient's tax document and the value and,
    with `items`, the first items and the count and sum of the others. Type
    that `scale` would draw under 5 points is made larger."""
    # With the items the tracking code and invoice lines are smaller, so
    # that the items have their room.
    label = postal_label("new", receiver=False, sender=False, integrated=True, scale=scale,
                         notes=True, short_head=items)
    legible_at(label.objs, scale)
    if scale < 1:
        # The fill sets the recipient's type in points, not scaled with the
        # sheet's cell: a narrower face keeps the name in capitals to two
        # lines, so that the block's seven lines hold it.
        for x in label.objs:
            if x.name == "txtDestinatario":
                x.attrs["font"] = "Arial Narrow"
    o = list(label.objs)
    small = -(-50 // scale) / 10  # 5 points once scaled
    size = small if items else max(6, small)
    line = int(size * LINE)
    narrow = {"font": "Arial Narrow"}
    y = label.h_used + 6
    # On the sheet the items take room from the key's bars (still over 3 mm
    # high).
    bar_h = (36 if scale < 1 else 40) if items else 60
    strip, h = danfe_strip(30, y, 940, bar_h=bar_h, size=size, key_size=size)
    o += strip
    y += h + 1
    # The sender, in one block that no label rule rewrites: name, tax
    # documents, address, district, CEP and city of the longest lengths in
    # capitals.
    lines = 4 if items else 5
    o.append(T("txtRemetente", 30, y, 940, lines * line,
               "Remetente: " + sender_line(docs=True),
               size=size, wrap=True, **narrow))
    y += lines * line + 1
    o.append(T("txtValorNf", 30, y, 620, 0, "{Destinatário " + DES_DOC + "}{   " + VALUE + "}",
               size=size, bold=True, **narrow))
    code = "Rastreio do cliente: [cod_rast]"
    o.append(T("CodRast", 660, y, 310, 0, code, size=size, align="right", visible=False,
               **narrow))
    y += line + 3
    if items:
        head = line + 3
        o.append(title_bar("TitItens", 30, y, 940, head, ITEMS_HEAD, size=size,
                           omitEmpty=False))
        y += head + 1
        # One line per item: a 98-byte title fits in narrow type; the items
        # after them are counted and summed on the line under them.
        rest = 1496 - line - 3
        n = (rest - y) // line
        o.append(T("txtItens", 30, y, 940, rest - y, item_rows(n), size=size, wrap=True,
                   **narrow))
        o.append(T(f"txtCttAlem{n:02d}", 30, rest, 940, 0, "", size=size, visible=False,
                   **narrow))
    return Layout(1000, 1500, o)


def small_label_with_danfe(scale=1.0):
    """10 x 10: the small label and under it the simplified invoice, as on
    the 10 x 15 label without the items. Its room comes from the label's
    upper part: the tracking code in 12 points over a bar code 5.5 mm high,
    the recipient's heading in 6 points with the three observations on two
    lines beside it, its five lines of 8 points, the CEP in 9 points; the
    recipient's tax document and the date stand beside the CEP bars, the
    customer's tracking reference under the RFID index. Every line of text
    has the height its type takes and no more."""
    label = small_label("new", sender=False, scale=scale, notes=False)
    fine = least(scale)
    narrow = {"font": "Arial Narrow"}
    # The objects made shorter (new height, new type size), and all below
    # them drawn that much higher.
    shorter = {"txtRastreio": (face_lines(1, 12), 12), "CodBarras": (55, None), "TitDest": (33, 6),
               "txtDestinatario": (face_lines(5, 8), None), "CepDest": (face_lines(1, 9), 9)}
    o = []
    up = 0
    for x in label.objs:
        if x.name in ("CodRast", "Fechamento", "txtPeso"):
            continue
        x.y -= up
        if x.name in shorter:
            h, size = shorter[x.name]
            if size:
                x.attrs["size"] = size
            up += x.h - h
            x.h = h
        o.append(x)
        if x.name == "TitDest":
            # The observations of 40 capitals each beside the heading, from
            # the rule above it: the recipient's lines start under them.
            x.w = 200
            notes = observations_beside(x, fine)
            o.append(notes)
            up -= notes.y + notes.h - (x.y + x.h)
    # The city beside the CEP, in the CEP's type.
    cep, city = (next(x for x in o if x.name == n) for n in ("CepDest", "txtCepDest"))
    city.y, city.h, city.attrs["size"] = cep.y + 2, cep.h, cep.attrs["size"]
    bar = next(x for x in o if x.name == "BarDest")
    date = next(x for x in o if x.name == "txtData")
    date.y, date.h = bar.y, face_lines(1, date.attrs["size"])
    o.append(T("txtDocDest", 430, bar.y, 285, face_lines(1, fine), DES_DOC, size=fine, wrap=True,
               **narrow))
    o.append(T("CodRast", 25, 288, 205, 0, "Rastreio: [cod_rast]", size=fine, visible=False,
               **narrow))
    # On the label printer the CEP's bars go out as a picture of whole dots:
    # they stay 0.6 mm clear of the black band under them (the sheet's cell,
    # printed on a page printer, has no room to spare).
    y = bar.y + bar.h + (2 if scale < 1 else 4)
    o.append(L("DivRem", 25, y, 950))
    strip, h = danfe_strip(25, y + 2, 950, bar_h=26, size=fine, key_size=fine,
                           line=face_lines(1, fine))
    o += strip
    y += 2 + h
    o.append(T("txtRemetente", 25, y, 950, face_lines(4, fine),
               "Remetente: " + sender_line(docs=True),
               size=fine, wrap=True, **narrow))
    y += face_lines(4, fine)
    o.append(T("txtValorNf", 25, y, 450, face_lines(1, fine), VALUE, size=fine, bold=True,
               wrap=True, **narrow))
    o.append(T("Fechamento", 480, y, 495, face_lines(1, fine), "", size=fine, bold=True,
               align="right", visible=False, wrap=True, **narrow))
    return Layout(1000, 1000, o)


# --------------------------------------------------------------------------
# The templates

def main():
    os.makedirs(OUT, exist_ok=True)
    made = []
    add = made.append

    # Postal labels, one per label (ZebraLogo) and four per sheet (ECT4Folha).
    add(one_per_label("ZebraLogo.lrf", postal_label("old")))
    add(one_per_label("Ect10x15.lrf", postal_label("old", plain=True)))
    add(one_per_label("Ect10x15R2.lrf", postal_label("new")))
    add(one_per_label("Ect10x15M2R2.lrf", postal_label("new", m2=True)))
    add(one_per_label("ZebraMercadoEnvios.lrf", postal_label("new", marketplace=True)))
    add(one_per_label("ZebraLogoATM.lrf", postal_label("old", atm=True)))
    add(one_per_label("ZebraLogoNovoModeloATM.lrf", postal_label("new", atm=True)))
    add(four_per_sheet("ECT4Folha.lrf", postal_label("old", scale=SHEET4)))
    add(four_per_sheet("Ect4xFolha.lrf", postal_label("old", plain=True, scale=SHEET4)))
    add(four_per_sheet("Ect4xFolhaR2.lrf", postal_label("new", scale=SHEET4)))
    add(four_per_sheet("ECT4xFolhaM2R2.lrf", postal_label("new", m2=True, scale=SHEET4)))
    add(four_per_sheet("ECT4FolhaMercadoLivre.lrf",
                       postal_label("new", marketplace=True, scale=SHEET4)))

    # Labels 10 x 10 (Zebra) and six per sheet (ECT6Folha).
    add(one_per_label("Zebra.lrf", small_label("old")))
    add(one_per_label("Ect10x10R2.lrf", small_label("new")))
    add(one_per_label("ZebraMercadoLivre.lrf", small_label("new", marketplace=True)))
    add(six_per_sheet("ECT6Folha.lrf", small_label("old", scale=SHEET6)))
    add(six_per_sheet("ECT6FolhaM2R2.lrf", small_label("new", scale=SHEET6)))

    # Registered letters.
    add(one_per_label("CartaRegistradaEtiqueta.lrf", registered_letter(1500)))
    add(four_per_sheet("CartaRegistrada4xFolha.lrf", registered_letter(1500)))
    add(six_per_sheet("CartaRegistrada6xFolha.lrf", registered_letter()))

    # Simplified invoice documents, alone and with the postal label.
    add(one_per_label("Brontel10x15.lrf", danfe(items=False)))
    add(one_per_label("BrontelItens10x15.lrf", danfe(items=True)))
    add(one_per_label("Brontel10x10.lrf", danfe(1000, 1000, items=False, compact=True)))
    add(four_per_sheet("Brontel4xFolha.lrf", danfe(items=False, scale=SHEET4)))
    add(four_per_sheet("BrontelItens4xFolha.lrf", danfe(items=True, scale=SHEET4)))
    add(six_per_sheet("Brontel6xFolha.lrf",
                      danfe(1000, 1000, items=False, compact=True, scale=SHEET6)))
    add(one_per_label("BrontelIntegrado10x15.lrf", label_with_danfe()))
    add(one_per_label("BrontelIntegradoItens10x15.lrf", label_with_danfe(items=True)))
    add(one_per_label("BrontelIntegrado10x10.lrf", small_label_with_danfe()))
    add(four_per_sheet("BrontelIntegrado4xFolha.lrf", label_with_danfe(scale=SHEET4)))
    add(four_per_sheet("BrontelIntegradoItens4xFolha.lrf",
                       label_with_danfe(items=True, scale=SHEET4)))
    add(six_per_sheet("BrontelIntegrado6xFolha.lrf", small_label_with_danfe(scale=SHEET6)))

    # Return receipts.
    add(sheet("AR.lrf", ar_form(recipient="ar"), 1, 2))
    add(sheet("ARIntegrado.lrf", integrated_ar(), 1, 1))
    add(sheet("ARCompacto.lrf", ar_compact(), 1, 3))
    for digits in (3, 2):
        two = digits == 2
        add(sheet(f"ARDigital{digits}Digitos.lrf",
                  ar_form(recipient="dm", digital=True, adicionais=True, two_digits=two), 1, 2))
        add(sheet(f"ARDigitalCompacto{digits}Digitos.lrf",
                  ar_compact(digital=True, two_digits=two, recipient="dm", adicionais=True),
                  1, 3))
        add(sheet(f"ARDigitalIntegrado{digits}Digitos.lrf",
                  integrated_ar(digital=True, two_digits=two), 1, 1))
    add(sheet("ARe3xFolha.lrf", ar_compact(electronic=True, recipient="dm", adicionais=True),
              1, 3))
    add(sheet("ARe3xFolhaIntegrado.lrf",
              ar_compact(electronic=True, recipient="plain", adicionais=True), 1, 3))
    add(one_per_label("ARCompacto10x15.lrf", ar_label(electronic=False)))
    add(one_per_label("AREletronico10x15.lrf", ar_label(electronic=True)))

    # Content declarations.
    add(sheet("DeclaracaoConteudo_v2.lrf", declaration(items=20), 1, 1))
    add(sheet("DeclaracaoConteudo15.lrf", declaration(items=35), 1, 1))
    add(one_per_label("DeclaracaoConteudoZebra.lrf", declaration_label()))
    # Printed upright: its first page is given an upright custom page.
    add(sheet("EctCttCarta.lrf",
              declaration_beside_label(label_at_80(), 20), 1, 1))
    add(landscape_sheet("EctCttCarta15.lrf", label_and_declaration(35)))
    add(landscape_sheet("DeclaracaoConteudoIntegradoMercadoLivre.lrf",
                        label_and_declaration(20, marketplace=True)))
    add(four_per_sheet("EctCtd4xFolha.lrf", label_with_compact_declaration(scale=SHEET4)))
    add(four_per_sheet("DeclaracaoConteudoIntegrado4Folha.lrf",
                       label_with_compact_declaration(scale=SHEET4)))
    add(one_per_label("EctCtt10x15.lrf", label_with_compact_declaration()))
    add(one_per_label("ZebraMercadoEnviosConteudos.lrf",
                      label_with_compact_declaration(marketplace=True)))

    # The maker's own labels.
    add(one_per_label("Nelk.lrf", nelk_label()))
    add(one_per_label("NelkATM.lrf", nelk_label(atm=True)))
    add(four_per_sheet("Nelk4Folha.lrf", nelk_label()))
    add(six_per_sheet("Nelk6Folha.lrf", nelk_label(1000)))
    add(one_per_label("EnderecamentoZebra.lrf", nelk_label(kind="end")))
    add(four_per_sheet("Enderecamento4Folha.lrf", nelk_label(kind="end")))
    add(six_per_sheet("Enderecamento6Folha.lrf", nelk_label(1000, kind="end")))
    add(one_per_label("EntregaVizinhoZebraR2.lrf", nelk_label(kind="viz")))
    add(four_per_sheet("EntregaVizinho4Folha.lrf", nelk_label(kind="viz")))
    add(six_per_sheet("EntregaVizinho6Folha.lrf", nelk_label(1000, kind="viz")))

    print(f"{len(made)} templates written to {OUT}")


if __name__ == "__main__":
    main()
