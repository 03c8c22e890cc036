#pragma once

#include <QByteArray>
#include <QString>

namespace qlk::engine {

// The built-in test jobs: a complete sample job for one print kind, so that
// every template can be printed without the remote shipping system.

// The six third-copy codes: a print kind plus 100.
bool ehCodigoTerceiraVia(const QString& TipoRel);

// The test job document for `TipoRel` (a print kind as decimal text, or a
// third-copy code) as one line of ISO-8859-1 XML: 6 records for the
// six-per-sheet kinds and the third-copy codes, 8 for every other value. Its
// keys are valid on the clock's current day with the installation's
// authentication constant. `ComVizinho` 1 adds neighbour delivery to every
// record.
QByteArray montaXmlTeste(const QString& TipoRel, int ComVizinho);

// Deletes TesteQlk.xml and the label data set ImpQlk.csv from the program
// folder (ignoring failures), then writes a new TesteQlk.xml there. A file
// that cannot be written throws EngineError (the data set is gone by then).
void GeraXmlTeste(const QString& TipoRel, int ComVizinho);

// The test job's path: TesteQlk.xml in the program folder.
QString caminhoXmlTeste();

}  // namespace qlk::engine
