-- What the modules need under the role talvo_user: read everything, keep the
-- host's session rows, rewrite the payment-term brackets, and record and clear
-- accounting inconsistencies.

GRANT USAGE ON SCHEMA talvo, talvo_fis, talvo_pec, talvo_mat, talvo_fin, talvo_ven, talvo_pcp TO talvo_user;

GRANT SELECT ON ALL TABLES IN SCHEMA talvo, talvo_fis, talvo_pec, talvo_mat, talvo_fin, talvo_ven, talvo_pcp
    TO talvo_user;

GRANT INSERT, DELETE ON talvo.talvo_session, talvo.talvo_session_conexao TO talvo_user;
GRANT INSERT, UPDATE, DELETE ON talvo_pec.param_reporting_materiaprima TO talvo_user;
GRANT INSERT, DELETE ON talvo_fis.inconsistencia_contabilizacao, talvo_fis.inconsistencia_pendente TO talvo_user;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA talvo, talvo_fis, talvo_pec TO talvo_user;
