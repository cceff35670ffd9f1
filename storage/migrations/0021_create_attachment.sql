-- Files kept with the records they are evidence for. Only the description is
-- here; the bytes live in attachments.db beside this file, keyed by their
-- SHA-256, so neither this file, its snapshots nor the change history carry them.

CREATE TABLE attachment (
    id           TEXT PRIMARY KEY,
    tenant_id    TEXT NOT NULL,
    record_table TEXT NOT NULL CHECK (record_table IN ('cpe_event', 'independence_affirmation', 'engagement_staff',
                                                       'independence_assessment', 'finding', 'peer_review',
                                                       'qc_inspection', 'quality_evaluation')),
    record_id    TEXT NOT NULL,
    file_name    TEXT NOT NULL,
    media_type   TEXT NOT NULL,
    size         INTEGER NOT NULL CHECK (size > 0 AND size <= 52428800),
    sha256       TEXT NOT NULL CHECK (length(sha256) = 64),
    attached_at  TEXT NOT NULL
);
CREATE INDEX idx_attachment_record ON attachment (record_table, record_id);
CREATE INDEX idx_attachment_sha256 ON attachment (sha256);

-- A record deleted by any path, a cascade included, takes its attachments with it.
CREATE TRIGGER attachment_gone_with_cpe_event AFTER DELETE ON cpe_event
BEGIN
    DELETE FROM attachment WHERE record_table = 'cpe_event' AND record_id = OLD.id;
END;

CREATE TRIGGER attachment_gone_with_independence_affirmation AFTER DELETE ON independence_affirmation
BEGIN
    DELETE FROM attachment WHERE record_table = 'independence_affirmation' AND record_id = OLD.id;
END;

CREATE TRIGGER attachment_gone_with_engagement_staff AFTER DELETE ON engagement_staff
BEGIN
    DELETE FROM attachment WHERE record_table = 'engagement_staff' AND record_id = OLD.id;
END;

CREATE TRIGGER attachment_gone_with_independence_assessment AFTER DELETE ON independence_assessment
BEGIN
    DELETE FROM attachment WHERE record_table = 'independence_assessment' AND record_id = OLD.id;
END;

CREATE TRIGGER attachment_gone_with_finding AFTER DELETE ON finding
BEGIN
    DELETE FROM attachment WHERE record_table = 'finding' AND record_id = OLD.id;
END;

CREATE TRIGGER attachment_gone_with_peer_review AFTER DELETE ON peer_review
BEGIN
    DELETE FROM attachment WHERE record_table = 'peer_review' AND record_id = OLD.id;
END;

CREATE TRIGGER attachment_gone_with_qc_inspection AFTER DELETE ON qc_inspection
BEGIN
    DELETE FROM attachment WHERE record_table = 'qc_inspection' AND record_id = OLD.id;
END;

CREATE TRIGGER attachment_gone_with_quality_evaluation AFTER DELETE ON quality_evaluation
BEGIN
    DELETE FROM attachment WHERE record_table = 'quality_evaluation' AND record_id = OLD.id;
END;

-- The history of the attachment table, in the form scripts/history-triggers writes.
CREATE TRIGGER history_attachment_insert AFTER INSERT ON attachment
BEGIN
    INSERT INTO change_history (table_name, record_id, operation, changes_json, after_signing)
    VALUES ('attachment', NEW.id, 'insert', json_patch('{}', json_object(
        'id', json_object('new', NEW.id),
        'tenant_id', json_object('new', NEW.tenant_id),
        'record_table', json_object('new', NEW.record_table),
        'record_id', json_object('new', NEW.record_id),
        'file_name', json_object('new', NEW.file_name),
        'media_type', json_object('new', NEW.media_type),
        'size', json_object('new', NEW.size),
        'sha256', json_object('new', NEW.sha256),
        'attached_at', json_object('new', NEW.attached_at)
    )),
    0);
END;

CREATE TRIGGER history_attachment_update AFTER UPDATE ON attachment
WHEN OLD.id IS NOT NEW.id OR OLD.tenant_id IS NOT NEW.tenant_id OR OLD.record_table IS NOT NEW.record_table OR OLD.record_id IS NOT NEW.record_id OR OLD.file_name IS NOT NEW.file_name OR OLD.media_type IS NOT NEW.media_type OR OLD.size IS NOT NEW.size OR OLD.sha256 IS NOT NEW.sha256 OR OLD.attached_at IS NOT NEW.attached_at
BEGIN
    INSERT INTO change_history (table_name, record_id, operation, changes_json, after_signing)
    VALUES ('attachment', OLD.id, 'update', json_patch('{}', json_object(
        'id', CASE WHEN OLD.id IS NOT NEW.id THEN json_object('old', OLD.id, 'new', NEW.id) END,
        'tenant_id', CASE WHEN OLD.tenant_id IS NOT NEW.tenant_id THEN json_object('old', OLD.tenant_id, 'new', NEW.tenant_id) END,
        'record_table', CASE WHEN OLD.record_table IS NOT NEW.record_table THEN json_object('old', OLD.record_table, 'new', NEW.record_table) END,
        'record_id', CASE WHEN OLD.record_id IS NOT NEW.record_id THEN json_object('old', OLD.record_id, 'new', NEW.record_id) END,
        'file_name', CASE WHEN OLD.file_name IS NOT NEW.file_name THEN json_object('old', OLD.file_name, 'new', NEW.file_name) END,
        'media_type', CASE WHEN OLD.media_type IS NOT NEW.media_type THEN json_object('old', OLD.media_type, 'new', NEW.media_type) END,
        'size', CASE WHEN OLD.size IS NOT NEW.size THEN json_object('old', OLD.size, 'new', NEW.size) END,
        'sha256', CASE WHEN OLD.sha256 IS NOT NEW.sha256 THEN json_object('old', OLD.sha256, 'new', NEW.sha256) END,
        'attached_at', CASE WHEN OLD.attached_at IS NOT NEW.attached_at THEN json_object('old', OLD.attached_at, 'new', NEW.attached_at) END
    )),
    0);
END;

CREATE TRIGGER history_attachment_delete AFTER DELETE ON attachment
BEGIN
    INSERT INTO change_history (table_name, record_id, operation, changes_json, after_signing)
    VALUES ('attachment', OLD.id, 'delete', json_patch('{}', json_object(
        'id', json_object('old', OLD.id),
        'tenant_id', json_object('old', OLD.tenant_id),
        'record_table', json_object('old', OLD.record_table),
        'record_id', json_object('old', OLD.record_id),
        'file_name', json_object('old', OLD.file_name),
        'media_type', json_object('old', OLD.media_type),
        'size', json_object('old', OLD.size),
        'sha256', json_object('old', OLD.sha256),
        'attached_at', json_object('old', OLD.attached_at)
    )),
    0);
END;

