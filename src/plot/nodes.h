// Geometry nodes of Qt's own materials, made and refilled as the plot's nodes need them.
#pragma once

#include <QColor>
#include <QSGGeometry>
#include <QSGGeometryNode>

#include <cstddef>
#include <cstring>
#include <memory>

class QSGMaterial;
class QSGTexture;

namespace vela {

// A child node of `parent`, which owns it, drawing triangles of the attributes in the material.
QSGGeometryNode *addTriangles(QSGNode *parent, const QSGGeometry::AttributeSet &attributes, std::unique_ptr<QSGMaterial> material);
// Triangles of one colour.
QSGGeometryNode *addFlat(QSGNode *parent, const QColor &color);
// Textured triangles, with the texture's alpha.
QSGGeometryNode *addTextured(QSGNode *parent, QSGTexture *texture);
// Triangles whose vertices carry their colours.
QSGGeometryNode *addColored(QSGNode *parent);

void setColor(QSGGeometryNode *node, const QColor &color);
// A textured node's texture; the caller keeps it while the node shows it.
void setTexture(QSGGeometryNode *node, QSGTexture *texture);
// The vertices of a textured node: `texture` (texture coordinates, of either sign of width and
// height) over rect.
void setTexturedRect(QSGGeometryNode *node, const QRectF &rect, const QRectF &texture = QRectF(0, 0, 1, 1));

template <class Vertex>
void setVertices(QSGGeometryNode *node, const Vertex *vertices, std::size_t count)
{
    QSGGeometry *geometry = node->geometry();
    geometry->allocate(int(count));
    if (count)
        std::memcpy(geometry->vertexData(), vertices, count * sizeof(Vertex));
    node->markDirty(QSGNode::DirtyGeometry);
}

} // namespace vela
