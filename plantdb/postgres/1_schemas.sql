-- The plant database on PostgreSQL 15: real schemas, the orafce extension
-- for Oracle's DECODE, NVL and DUAL, and the role the modules run under.
--
-- orafce keeps its objects in the schema "oracle": connections put it on the
-- search_path ("$user", public, oracle, pg_catalog). The database default set
-- below serves tools such as psql.

CREATE EXTENSION IF NOT EXISTS orafce;

CREATE SCHEMA talvo;
CREATE SCHEMA talvo_fis;
CREATE SCHEMA talvo_pec;
CREATE SCHEMA talvo_mat;
CREATE SCHEMA talvo_fin;
CREATE SCHEMA talvo_ven;
CREATE SCHEMA talvo_pcp;

DO $$
BEGIN
    EXECUTE format('ALTER DATABASE %I SET search_path = "$user", public, oracle', current_database());
END
$$;

-- Roles belong to the cluster: a second plant database on it reuses the role.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'talvo_user') THEN
        CREATE ROLE talvo_user NOLOGIN;
    END IF;
END
$$;
