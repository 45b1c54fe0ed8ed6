-- Main file of the embedded plant database. The schemas live in their own
-- files (<stem>.<schema>.db) attached under the schema's name.

-- Oracle's one-row table, so "SELECT ... FROM dual" reads the same everywhere.
CREATE TABLE dual (
    DUMMY TEXT NOT NULL
);
INSERT INTO dual (DUMMY) VALUES ('X');

-- SQLite keeps a persistent view inside one file and that file cannot see the
-- tables of the other attached files, so views that join several schemas are
-- stored here and created as TEMP views by every connection, in ordem.
-- body is the SELECT, with schema-qualified table names.
CREATE TABLE talvo_views (
    ordem       INTEGER PRIMARY KEY,
    schema_name TEXT NOT NULL,
    view_name   TEXT NOT NULL,
    body        TEXT NOT NULL,
    UNIQUE (schema_name, view_name)
);
