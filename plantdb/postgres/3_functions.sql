-- The plant's package routines as schema-qualified functions: package and
-- routine joined by an underscore (talvo.pkg_talvo.get_empresa becomes
-- talvo.pkg_talvo_get_empresa). Every name inside is schema-qualified, so the
-- functions work whatever the caller's search_path.

-- The session's current company lives in a custom setting of the session.
CREATE FUNCTION talvo.pkg_talvo_set_empresa(p_empresa numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('talvo.empresa', coalesce(p_empresa::text, ''), false);
END
$$;

-- Null until set_empresa has run on the session.
CREATE FUNCTION talvo.pkg_talvo_get_empresa() RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN nullif(current_setting('talvo.empresa', true), '')::numeric;
END
$$;

-- Date style of the plant's users: ISO output, day before month on input.
CREATE FUNCTION talvo.set_nls_parameters() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('datestyle', 'ISO, DMY', false);
END
$$;

-- The message for a raw error text: the first rule by ordem whose pattern
-- matches, compared without case like SQLite's LIKE.
CREATE FUNCTION talvo.pkg_erro_mensagem_erro(p_mensagem text) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT r.mensagem
      FROM talvo.erro_regra r
     WHERE p_mensagem ILIKE r.padrao
     ORDER BY r.ordem
     LIMIT 1
$$;

-- The server's clock, shifted by talvo_config SYSDATE_OFFSET_SECONDS, to the
-- second. clock_timestamp, not now(): a long transaction must not freeze it.
CREATE FUNCTION talvo.sysdate_servidor() RETURNS timestamp
LANGUAGE sql VOLATILE AS $$
    SELECT date_trunc('second', clock_timestamp()::timestamp)
           + make_interval(secs => coalesce((SELECT c.valor::integer
                                                FROM talvo.talvo_config c
                                               WHERE c.nome = 'SYSDATE_OFFSET_SECONDS'), 0))
$$;

CREATE FUNCTION talvo_fis.pkg_inconsistencia_contabil_grava_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO talvo_fis.inconsistencia_contabilizacao
           (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT p.codigo_empresa, p.data, p.chave, p.especie, p.documento, p.descricao_erro
      FROM talvo_fis.inconsistencia_pendente p;
END
$$;

CREATE FUNCTION talvo_fis.pkg_inconsistencia_contabil_zera_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM talvo_fis.inconsistencia_pendente;
END
$$;

-- Codes arrive as numbers of any kind (a bound float, a literal, a column),
-- so the routines below keep numeric parameters; each compares in the key's
-- own type, or the primary key could not be used and every call would read
-- the whole table. A value that is no whole number within the key's range
-- matches no row, as it never equals an integer key.
CREATE FUNCTION talvo.chave_inteira(p_valor numeric) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN p_valor = trunc(p_valor) AND p_valor BETWEEN -2147483648 AND 2147483647
                THEN p_valor::integer END
$$;

-- '@' when the company buys cattle by arrobas of 15 kg; 'KG', or null for a
-- company without the parameter, means kilograms.
CREATE FUNCTION talvo_pec.pkg_param_ordem_compra_gado_unidade_compra(p_empresa numeric) RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT p.unidade_compra
      FROM talvo_pec.param_ordem_compra_gado p
     WHERE p.codigo_empresa = talvo.chave_inteira(p_empresa)
$$;

CREATE FUNCTION talvo_pec.pkg_acerto_valor_total_acerto(p_acerto numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT a.valor_total
      FROM talvo_pec.acerto a
     WHERE a.id_acerto = talvo.chave_inteira(p_acerto)
$$;
